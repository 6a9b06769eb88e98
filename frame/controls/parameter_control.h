// The base of the outside parameter controls (the two grids, the trend chart, the bar
// display and the bit list): one line per AddParameter, in that order, each showing what
// the owner set for it. The user's actions reach the owner's IParameterControlEvents:
// selecting a line (a click, the arrows) event 2 with the parameter id, typing into an
// editable line event 3 with the id, Enter event 4 with [id, typed text]. The control
// never writes to the DTM; the owner may call back inside its events.
#pragma once

#include <string>
#include <vector>

#include "controls/lines_control.h"
#include "interfaces/IParameterControl.h"
#include "interfaces/IParameterControlEvents.h"
#include "interfaces/ITranslatable.h"
#include "platform/automation/scoped_variant.h"

namespace frame_controls {

struct ParameterLine {
    LONG id = 0;
    std::u16string label;
    std::u16string format;
    ScopedVariant value;
    LONG state = 0;
    bool editing = false;
    std::u16string typed;
};

class ParameterControl : public LinesControl,
                         public DispatchImpl<IParameterControl>,
                         public DispatchImpl<ITranslatable> {
public:
    // IParameterControl
    HRESULT SetDtm(IUnknown* dtm, VARIANT_BOOL* ok) override;
    HRESULT AddParameter(LONG parameterId, BSTR label, BSTR displayFormat, VARIANT_BOOL* ok) override;
    HRESULT Reserved() override { return E_NOTIMPL; }
    HRESULT ClearParameters(VARIANT_BOOL* ok) override;
    HRESULT SetValue(LONG parameterId, VARIANT value) override;
    HRESULT SetState(LONG parameterId, LONG rowStateFlags) override;
    HRESULT GetValue(LONG parameterId, VARIANT* value) override;
    HRESULT SetOwner(LONG controlId, IUnknown* owner, VARIANT_BOOL* ok) override;
    HRESULT FocusParameter(LONG mode, VARIANT parameterId, VARIANT_BOOL* handled) override;

    // ITranslatable
    HRESULT Translate(LONG languageId) override;

    // The owner goes when the control is closed (the host's WM_DESTROY).
    HRESULT Close(DWORD saveOption) override;
    HRESULT Load(IStream* stream) override;
    HRESULT InitNew() override;
    using LinesControl::InitNew;
    using LinesControl::Load;

    void FinalRelease();

protected:
    ParameterControl() = default;

    template <class T>
    static std::span<const InterfaceMapEntry> ParameterControlMap()
    {
        static const auto map = JoinInterfaceMaps(
            std::array{InterfaceEntry<T, IParameterControl>(), InterfaceEntry<T, IDispatch, IParameterControl>(),
                       InterfaceEntry<T, ITranslatable>()},
            LinesControlEntries<T>());
        return map;
    }

    // The control's initialisation data; E_FAIL refuses it.
    virtual HRESULT LoadData(std::span<const BYTE> data) = 0;
    // The extent header (ReadExtentData) as the grids, the bar and the bit list load it.
    HRESULT LoadExtentData(std::span<const BYTE> data);
    // The text of one line as the control shows it.
    virtual std::u16string LineText(const ParameterLine& line) const;
    // A value given by the owner (the trend chart keeps a history).
    virtual void ValueShown(ParameterLine& line) {}

    std::vector<std::u16string> Lines() const override;
    bool ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

    const std::vector<ParameterLine>& ParameterLines() const { return lines_; }
    LONG Language() const { return language_; }

private:
    void Fire(LONG event, const VARIANT& data);
    void Select(int index);
    void Type(char16_t character);
    void Commit();
    bool Editable(const ParameterLine& line) const;
    int IndexOf(LONG parameterId) const;

    std::vector<ParameterLine> lines_;
    int selected_ = -1;
    LONG controlId_ = 0;
    LONG language_ = 0;
    ComPtr<IUnknown> dtm_;
    ComPtr<IParameterControlEvents> owner_;
};

// A value as the controls write it: the text of its conversion to VT_BSTR, or "(array)".
std::u16string ValueText(const VARIANT& value);

}  // namespace frame_controls
