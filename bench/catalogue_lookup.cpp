// Lookup of a parameter by id: constant time across the id range, against a linear walk
// of the records (the baseline the id-to-index table replaces).
#include <benchmark/benchmark.h>

#include <algorithm>

#include "catalogue/shared_catalogue.h"
#include "dataset/data_set.h"

namespace {

using k7140::DataSet;
using k7140::DataSetRecord;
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
        benchmark::DoNotOptimize(dataSet.Lookup(id));
}
BENCHMARK(BM_FindById)->Arg(1)->Arg(276)->Arg(552)->Arg(828)->Arg(1104);

// The walk from the first record that a lookup without the table would do.
void BM_LinearWalkBaseline(benchmark::State& state)
{
    const DataSet& dataSet = DenseDataSet();
    const auto id = static_cast<LONG>(state.range(0));
    const auto records = dataSet.RecordsInOrder();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            std::find_if(records.begin(), records.end(), [id](const DataSetRecord& r) { return r.Id() == id; }));
}
BENCHMARK(BM_LinearWalkBaseline)->Arg(1)->Arg(276)->Arg(552)->Arg(828)->Arg(1104);

// Every record of the catalogue a DTM reads, looked up by its id in catalogue order.
void BM_FindEveryCatalogueRecord(benchmark::State& state)
{
    static const DataSet catalogue = [] {
        DataSet d;
        d.BindSharedRecords(k7140::TheSharedCatalogue()->records);
        return d;
    }();
    for (auto _ : state)
        for (const DataSetRecord& record : catalogue.RecordsInOrder())
            benchmark::DoNotOptimize(catalogue.Lookup(record.Id()));
    state.SetItemsProcessed(state.iterations() * catalogue.Count());
}
BENCHMARK(BM_FindEveryCatalogueRecord);

}  // namespace
