// DataSetRecord: one parameter as a data set holds it.
//
// A DTM's records start out as the catalogue's, which every DTM of the process shares and
// nobody changes (SharedRecords). A DataSetRecord reads each field from such a shared
// ParameterRecord until the field is written, and from its own copy after that: copy on
// write, field by field. The value and the state flags, which every DTM changes, are kept
// in the record itself; any other field written goes into an own ParameterRecord made on
// the first such write. What a reader sees is the same either way.
//
// Readers use the accessors, named after the fields; writers use the few setters. Code
// that wants a plain ParameterRecord to read or write its fields directly asks for Whole(),
// which gives the record its own copy of every field once; from then on that copy is the
// record (a DTM's data set is then as large as before, so the DTM's own code never asks).
//
// A ParameterRecord converts to a DataSetRecord that reads it, so that the functions that
// read a data set's records also take a plain record.
#pragma once

#include <memory>
#include <string_view>

#include "dataset/parameter_record.h"

namespace k7140 {

class DataSetRecord {
public:
    // Reads every field from `fields` until it is written; `fields` must outlive the record.
    DataSetRecord(const ParameterRecord& fields);  // NOLINT: converts on purpose (see above)
    // A record that owns all its fields.
    explicit DataSetRecord(std::unique_ptr<ParameterRecord> whole);

    DataSetRecord(DataSetRecord&& other) noexcept;
    DataSetRecord& operator=(DataSetRecord&& other) noexcept;
    DataSetRecord(const DataSetRecord&) = delete;
    DataSetRecord& operator=(const DataSetRecord&) = delete;
    ~DataSetRecord();

    // ------------------------------------------------------------ reading
    LONG Id() const { return fields_->id; }
    LONG Kind() const { return From(kFieldKind).kind; }
    const VARIANT& Address() const { return From(kFieldAddress).address; }
    // The name as a BSTR (may be null) and as a text view.
    BSTR NameText() const { return From(kFieldName).name; }
    std::u16string_view Name() const { return From(kFieldName).Name(); }
    LONG NameStringId() const { return From(kFieldNameStringId).nameStringId; }
    std::u16string_view Description() const { return From(kFieldDescription).Description(); }
    VARTYPE VarType() const { return fields_->vartype; }
    USHORT ValueKind() const { return fields_->valueKind; }
    const VARIANT& Minimum() const { return From(kFieldMinimum).minimum; }
    const VARIANT& Maximum() const { return From(kFieldMaximum).maximum; }
    const VARIANT& DefaultValue() const { return From(kFieldDefault).defaultValue; }
    const VARIANT& Value() const { return OwnsField(kFieldValue) ? value_ : fields_->value; }
    const VARIANT& EnumTexts() const { return From(kFieldEnumTexts).enumTexts; }
    LONG SavedWithDataSet() const { return From(kFieldSaved).savedWithDataSet; }
    DWORD StateFlags() const { return OwnsField(kFieldStateFlags) ? stateFlags_ : fields_->stateFlags; }
    LONG RequiredUserLevel() const { return From(kFieldUserLevel).requiredUserLevel; }
    LONG SpareNumber() const { return From(kFieldSpareNumber).spareNumber; }
    std::u16string_view GroupPath() const { return From(kFieldGroupPath).GroupPath(); }
    LONG ExportKind() const { return From(kFieldExportKind).exportKind; }
    const VARIANT& Unit() const { return From(kFieldUnit).unit; }
    const VARIANT& Relation() const { return From(kFieldRelation).relation; }
    const ParameterHooks& Hooks() const { return fields_->hooks; }

    // Copies one field (a single mask bit) into *out as GetParameterFields does: a VARIANT
    // is cleared and copied (its failure answered), a text replaced by a copy, a number
    // assigned.
    HRESULT CopyFieldTo(DWORD field, ParameterRecord* out) const;
    // A deep copy of every field, with the record copy's rule (a VARIANT that cannot be
    // copied becomes VT_ERROR holding the failure).
    ParameterRecord Copy() const;

    // ------------------------------------------------------------ writing
    // Writes one settable field (a single mask bit) from `from` as SetParameterFields does;
    // the VARTYPE and the value kind are not written (S_OK). A VARIANT field is cleared and
    // copied; a failure of either is answered and leaves the field as the failed copy did.
    HRESULT WriteField(DWORD field, const ParameterRecord& from);
    void SetStateFlags(DWORD flags);
    // Takes the value over as it is (no copy, no conversion).
    void TakeValue(VARIANT value);

    // The record as one ParameterRecord whose fields may be read and written directly. The
    // first call copies every field that is not the record's own yet.
    ParameterRecord& Whole();
    bool IsWhole() const { return own_ != nullptr && fields_ == own_.get(); }

    // ------------------------------------------------------------ sharing
    // The record unwritten fields are read from (the record itself once it is whole).
    const ParameterRecord& SharedFields() const { return *fields_; }
    // Whether the field (a single mask bit) has been written into this record.
    bool OwnsField(DWORD field) const { return (ownFields_ & field) != 0; }
    // Reads unwritten fields from `fields` from now on; nothing for a whole record.
    void Rebind(const ParameterRecord& fields);
    // Forgets the own copies of the fields in `mask` (other than value and flags), which
    // read from the shared record again.
    void DropOwnFields(DWORD mask);

private:
    const ParameterRecord& From(DWORD field) const { return OwnsField(field) ? *own_ : *fields_; }
    ParameterRecord& OwnRecord();

    const ParameterRecord* fields_;         // unwritten fields; own_ itself once whole
    std::unique_ptr<ParameterRecord> own_;  // fields written (by ownFields_), or the whole record
    DWORD ownFields_ = 0;                   // value and flags: value_ and stateFlags_; others: own_
    DWORD stateFlags_ = 0;
    VARIANT value_;
};

}  // namespace k7140
