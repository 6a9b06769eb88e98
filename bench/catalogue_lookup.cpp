// Lookup of a parameter by id: constant time across the id range, against a linear walk
// of the records (the baseline the id-to-index table replaces).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "catalogue/catalogue_build.h"
#include "dataset/data_set.h"

namespace {

using k7140::DataSet;
using k7140::ParameterRecord;

// A data set holding every id from 1 to 1104, in id order.
const DataSet& DenseDataSet()
{
    static const DataSet dataSet = [] {
        DataSet d;
        const VARIANT empty{};
        for (LONG id = 1; id <= DataSet::kMaxCatalogueId; ++id)
            d.AddParameterRecord(ParameterRecord(1, id, empty, u"p", 0, VT_UI4, empty, empty, empty, empty, 1, 0x31,
                                                 1, 0, u"", 1, u"", 0, empty, empty, empty, {}));
        return d;
    }();
    return dataSet;
}

void BM_FindById(benchmark::State& state)
{
    const DataSet& dataSet = DenseDataSet();
    const auto id = static_cast<LONG>(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(dataSet.Find(id));
}
BENCHMARK(BM_FindById)->Arg(1)->Arg(276)->Arg(552)->Arg(828)->Arg(1104);

// The walk from the first record that a lookup without the table would do.
void BM_LinearWalkBaseline(benchmark::State& state)
{
    const DataSet& dataSet = DenseDataSet();
    const auto id = static_cast<LONG>(state.range(0));
    const auto records = dataSet.Records();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            std::find_if(records.begin(), records.end(), [id](const ParameterRecord& r) { return r.id == id; }));
}
BENCHMARK(BM_LinearWalkBaseline)->Arg(1)->Arg(276)->Arg(552)->Arg(828)->Arg(1104);

// Every record of the catalogue the DTM builds, looked up by its id in catalogue order.
void BM_FindEveryCatalogueRecord(benchmark::State& state)
{
    static const DataSet catalogue = [] {
        DataSet d;
        k7140::AddCatalogueRecords(&d);
        return d;
    }();
    for (auto _ : state)
        for (const ParameterRecord& record : catalogue.Records())
            benchmark::DoNotOptimize(catalogue.Find(record.id));
    state.SetItemsProcessed(state.iterations() * catalogue.Count());
}
BENCHMARK(BM_FindEveryCatalogueRecord);

}  // namespace
