#include "rng/rnp2to191.h"

#include <benchmark/benchmark.h>

namespace {

using rnp2to191::RNP2to191;

void BM_Uni(benchmark::State& state)
{
    RNP2to191 g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.uni());
}
BENCHMARK(BM_Uni);

void BM_Normal(benchmark::State& state)
{
    RNP2to191 g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.normal());
}
BENCHMARK(BM_Normal);

void BM_NormalMS(benchmark::State& state)
{
    RNP2to191 g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.normalMS(10.0, 2.0));
}
BENCHMARK(BM_NormalMS);

// The jump the sampler makes once per chain; its cost does not depend on the state.
void BM_Jump2to100(benchmark::State& state)
{
    RNP2to191 g;
    for (auto _ : state) {
        g.Jump2toj(100);
        benchmark::DoNotOptimize(g.comp1[0]);
    }
}
BENCHMARK(BM_Jump2to100);

// Shape in hundredths: RGS below 1, the exponential at 1, GKM1 above.
void BM_Gamma(benchmark::State& state)
{
    const double a = static_cast<double>(state.range(0)) / 100.0;
    RNP2to191 g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.gamma(a, 2.0));
}
BENCHMARK(BM_Gamma)->Arg(30)->Arg(70)->Arg(100)->Arg(150)->Arg(400)->Arg(10000);

void BM_Beta(benchmark::State& state)
{
    RNP2to191 g;
    for (auto _ : state)
        benchmark::DoNotOptimize(g.beta(2.0, 3.0));
}
BENCHMARK(BM_Beta);

} // namespace

BENCHMARK_MAIN();
