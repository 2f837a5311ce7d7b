/*
 * Defines the storage behind the shared sample variables, which start empty.
 */
#include "common/posterior_store.h"

namespace cmmn {

int n_data = 0;
std::vector<double> smpl_mu;
std::vector<double> smpl_sgm;

} // namespace cmmn
