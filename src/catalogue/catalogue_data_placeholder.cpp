// Empty block tables and lists, so that the catalogue builds (with its DTM-internal
// records and group titles only) before the block data files exist. Each block's data
// file takes its function out of this file; the file goes once all five blocks and the
// lists are in.
#include "catalogue/catalogue_rows.h"

namespace k7140 {

BlockTable PhysicalBlockTable() { return {kBlockClassPhysical, 1}; }
BlockTable Transducer1BlockTable() { return {kBlockClassTransducer, 1}; }
BlockTable Transducer2BlockTable() { return {kBlockClassTransducer, 2}; }
BlockTable AnalogInput1BlockTable() { return {kBlockClassFunction, 1}; }
BlockTable AnalogInput2BlockTable() { return {kBlockClassFunction, 2}; }

void FillCatalogueLists(CatalogueLists*) {}

}  // namespace k7140
