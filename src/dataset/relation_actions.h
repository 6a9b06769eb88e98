// The actions of a relation expression, each applied to one target parameter by the
// transmitter's rules: availability (code 16), writability (2), the enumeration list (1),
// the default (32) and the unit conversion (64).
#pragma once

#include "dataset/parameter_context.h"
#include "interfaces/IParameterAccess.h"

namespace k7140 {

// The device's rule set: what the actions decide for one target, from the current values
// of the parameters the rules read through the DTM's IParameterAccess.
struct RelationRules {
    // Whether the target is available; *applies false for a target without a rule.
    bool (*isAvailable)(IParameterAccess* access, ULONG target, bool* applies);
    // 3 writable, 1 read-only; *applies false for a target without a rule.
    LONG (*isWritable)(IParameterAccess* access, ULONG target, bool* applies);
    // The target's list (VT_ARRAY|VT_BSTR), VT_EMPTY for a target without one.
    HRESULT (*buildEnumerationList)(IParameterAccess* access, ULONG target, VARIANT* list);
    // The target's default; E_INVALIDARG for a target without one.
    HRESULT (*getDefault)(IParameterAccess* access, ULONG target, VARIANT* value);
};

// What an evaluation reaches of the DTM: its data set, identity and unit memory, and the
// two states in which unit conversions convert nothing.
struct RelationContext {
    ParameterContext parameters;
    // The device class's rules; without them no target has a rule.
    const RelationRules* rules = nullptr;
    // The online upload holds its own bulk update; evaluations leave it alone.
    bool onlineUploadRunning = false;
    // A document being stored or an upload holds the conversions until all values are in.
    bool conversionsHeld = false;
};

// Host notifications of the relations.
inline constexpr ULONG kNotifyOptionalPages = 10240;
inline constexpr ULONG kNotifyOptionalViewPages = 10241;
inline constexpr ULONG kNotifyAttributesChanged = 10242;

// Code 16: sets or clears 0x08 of the target and of the write record that carries it.
// S_OK without a rule; a failed 9995 broadcast is the result after the record was updated.
HRESULT ApplyAvailability(RelationContext& context, ULONG target);
// Code 2: sets or clears 0x01 of the target. S_OK without a rule.
HRESULT ApplyWritability(RelationContext& context, ULONG target);
// Code 1: the rules' list becomes the target's enumeration texts, translated, and 10242
// tells the user interfaces. E_INVALIDARG when the rules give the target no list.
HRESULT RebuildEnumeration(RelationContext& context, ULONG target);
// Code 32: the rules' default becomes the target's default value (its value stays).
HRESULT ApplyDefault(RelationContext& context, ULONG target);
// Code 64: converts the target's value from the previous to the current unit of its unit
// parameter with a full store, then refreshes it (9986) whether converted or not.
HRESULT ApplyUnitConversion(RelationContext& context, ULONG target);

// Every unit parameter's previous unit becomes its current unit.
void SyncPreviousUnits(ParameterContext& context);
// The same for one parameter when it is a unit parameter.
void SyncPreviousUnit(ParameterContext& context, ULONG id);

}  // namespace k7140
