// The page framework as the pages and views carry it: IPageFramework's COM methods, then
// the framework's own operations in this vtable order. The operations are not part of the
// COM interface: only the page's or view's own code and its class code call them, on the
// pointer the object answers for IPageFramework. Row indexes count from 0 in map order.
#pragma once

#include "interfaces/IPageFramework.h"
#include "platform/ui/window_types.h"

struct IPageFrameworkOperations : IPageFramework {
    virtual HRESULT RefreshParameter(LONG row) = 0;
    virtual HRESULT InitControl(LONG row) = 0;
    virtual HRESULT RefreshEnumeration(LONG row) = 0;
    virtual HRESULT SetDirty(BOOL dirty) = 0;
    virtual HRESULT ValidateAll() = 0;
    virtual HRESULT ShowParameterValue(LONG row, VARIANT value) = 0;
    virtual HRESULT ShowParameterValueById(LONG parameterId, VARIANT value) = 0;
    virtual HRESULT ShowEnumValue(LONG row, VARIANT value) = 0;
    virtual HRESULT FillEnumList(LONG row, VARIANT value) = 0;
    virtual HRESULT ReadParameterDisplay(LONG row, VARIANT* value) = 0;
    virtual HRESULT ReadEnumSelection(LONG row, VARIANT* value) = 0;
    virtual HRESULT CheckEnumSelection(LONG row, VARIANT* value, bool* valid) = 0;
    virtual HRESULT ReadBitEnumSelection(LONG row, VARIANT* value) = 0;
    virtual HRESULT CheckBitEnumSelection(LONG row, VARIANT* value, bool* valid) = 0;
    virtual HRESULT ReadParameterDisplayByID(LONG parameterId, VARIANT* value) = 0;
    virtual HRESULT ValidateParameter(LONG row, VARIANT_BOOL* valid) = 0;
    virtual HRESULT ValidateEnumParameter(LONG row, VARIANT_BOOL* valid) = 0;
    virtual HRESULT ValidateBitEnumParameter(LONG row, VARIANT_BOOL* valid) = 0;
    virtual HRESULT ValidateParameterById(LONG parameterId, VARIANT_BOOL* valid) = 0;
    virtual HRESULT SetRowState(LONG row, LONG flags) = 0;
    virtual HRESULT SetRowStateById(LONG parameterId, LONG flags) = 0;
    virtual HRESULT EnableEditing(BOOL enable) = 0;
    virtual HRESULT RefreshParameterById(LONG parameterId) = 0;
    virtual HRESULT StoreParameterById(LONG parameterId) = 0;
    virtual HRESULT FetchParameterAttributes(LONG row) = 0;
    virtual HRESULT GetParameterState(LONG parameterId, LONG* flags) = 0;
    virtual HRESULT GetDtmValue(LONG parameterId, VARIANT* value) = 0;
    virtual HRESULT SetDtmValue(LONG parameterId, VARIANT value) = 0;
    virtual HRESULT GetParameterLimits(LONG parameterId, VARIANT* minimum, VARIANT* maximum) = 0;
    virtual HRESULT GetParameterVarType(LONG parameterId, VARTYPE* type) = 0;
    virtual HRESULT ReadParameterAndWaitById(LONG parameterId) = 0;
    virtual HRESULT ApplyParameterById(LONG parameterId) = 0;
    virtual HRESULT ReadParameterFromDevice(LONG row) = 0;
    virtual HRESULT WriteParameterToDevice(LONG row) = 0;
    virtual HRESULT UpdateUnitLabel(LONG parameterId) = 0;
    virtual HRESULT GetUnitText(LONG parameterId, BSTR* text) = 0;
    // The message handlers answer what the window procedure returns; handled false leaves
    // the message to the next handler.
    virtual LRESULT OnControlKillFocus(WORD code, WORD controlId, HWND control, BOOL& handled) = 0;
    virtual LRESULT OnControlChange(WORD code, WORD controlId, HWND control, BOOL& handled) = 0;
    virtual LRESULT OnShowWindow(UINT message, WPARAM show, LPARAM lParam, BOOL& handled) = 0;
    virtual LRESULT OnCtlColorEdit(UINT message, HDC dc, HWND control, BOOL& handled) = 0;
    virtual LRESULT OnCtlColorListBox(UINT message, HDC dc, HWND control, BOOL& handled) = 0;
    virtual LRESULT OnCtlColorStatic(UINT message, HDC dc, HWND control, BOOL& handled) = 0;
    virtual LRESULT OnCtlColorDialog(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
    virtual LRESULT OnDrawItem(UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled) = 0;
    virtual HRESULT ResetColourScheme() = 0;
    virtual bool IsVariantEqual(VARIANT first, VARIANT second) = 0;
    virtual int GetControlKind(HWND window) = 0;
    virtual int GetControlKindById(int controlId) = 0;
};
