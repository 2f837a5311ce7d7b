#include "common/qsort.h"

#include <utility>

namespace cmmn {

void qSort(std::span<double> d, int Lb, int Ub) noexcept
{
    while (Lb < Ub) {
        const double pivot = d[static_cast<std::size_t>((Lb + Ub) / 2)];
        int i = Lb;
        int j = Ub;
        do {
            while (d[static_cast<std::size_t>(i)] < pivot)
                ++i;
            while (pivot < d[static_cast<std::size_t>(j)])
                --j;
            if (i <= j) {
                std::swap(d[static_cast<std::size_t>(i)], d[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        qSort(d, Lb, j);
        Lb = i; // the right part is sorted by the next turn of the loop
    }
}

} // namespace cmmn
