#pragma once

#include <vector>

// The posterior sample store: the main run's draws of mu and sgm, each sorted ascending.
// Filled once by the analysis run; the graph windows only read it.
namespace cmmn {

extern int n_data;
extern std::vector<double> smpl_mu;
extern std::vector<double> smpl_sgm;

} // namespace cmmn
