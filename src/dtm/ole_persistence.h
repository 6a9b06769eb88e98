// The DTM's OLE persistence: IPersistStreamInit and IPersistPropertyBag over the DTM
// section, with the states in which the frame may call them.
//
// The DTM's persistence part derives from this and lists its two interfaces in the DTM's map.
// Everything the part needs of the rest of the DTM comes through PersistenceHost.
#pragma once

#include <string>

#include "dtm/dtm_section.h"
#include "platform/persist/persist.h"

namespace k7140 {

// The DTM's class id, answered by GetClassID.
inline constexpr CLSID kDtmClassId = MakeGuid("{9350914D-42F2-4F05-97F1-9BA86A57B4EE}");

class PersistenceHost : public DtmSectionPort {
public:
    virtual HRESULT GetState(LONG* state) = 0;
    virtual HRESULT SetState(LONG state) = 0;
    // After each successful load or save: reports the change document to the frame
    // (it does nothing outside the configured states).
    virtual HRESULT SendParameterChanged(LONG flag) = 0;
    // The header text: the frame's device-type element, kept by IDtm::InitNew.
    virtual std::u16string GetHeaderText() = 0;
    virtual void SetHeaderText(std::u16string text) = 0;
};

class OlePersistence : public IPersistStreamInit, public IPersistPropertyBag {
public:

    // IPersist
    HRESULT GetClassID(CLSID* classId) override;
    // IPersistStreamInit
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clearDirty) override;
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override;
    HRESULT InitNew() override;  // also IPersistPropertyBag::InitNew
    // IPersistPropertyBag
    HRESULT Load(IPropertyBag* bag, IErrorLog* errorLog) override;
    HRESULT Save(IPropertyBag* bag, BOOL clearDirty, BOOL saveAll) override;

    // The DTM-internal operations behind them; each sets *ok to FALSE before it starts.
    HRESULT InitNewDataSet(VARIANT_BOOL* ok);
    HRESULT LoadFromStream(IStream* stream, VARIANT_BOOL* ok);
    // The same, keeping the copy of the data set from before the load in *snapshot.
    HRESULT LoadFromStream(IStream* stream, VARIANT_BOOL* ok, DataSetSnapshot* snapshot);
    HRESULT SaveToStream(IStream* stream, VARIANT_BOOL* ok);
    // "DTM_DATA" of a property bag: load it, or save the DTM section into it (and report the change).
    HRESULT LoadFromBag(IPropertyBag* bag, IErrorLog* errorLog);
    HRESULT SaveToBag(IPropertyBag* bag);
    // Loads the DTM section and, with the version word, the word behind it; reports the change.
    HRESULT LoadSection(IStream* stream, bool withVersionWord);
    // The bytes of a stream on global memory as a VT_ARRAY|VT_UI1 of its logical size.
    static HRESULT BytesToVariantArray(IStream* stream, VARIANT* out);

protected:
    ~OlePersistence() = default;

    // The answer of an internal operation: its failure, E_FAIL when ok is not TRUE, else S_OK.
    static HRESULT Outcome(HRESULT hr, VARIANT_BOOL ok) { return FAILED(hr) ? hr : (ok == VARIANT_TRUE ? S_OK : E_FAIL); }

    // What the persistence needs of the rest of the DTM.
    virtual PersistenceHost& Host() = 0;

private:
    bool StateIs(std::initializer_list<LONG> states);
    // The end of a stream or bag load: a failure answers S_FALSE; a success clears the
    // requires-save flag and enters state 5.
    HRESULT EnterLoaded(HRESULT loaded);

    bool requiresSave_ = false;
};

}  // namespace k7140
