// Relation expressions: the text "relation(c1,a1,c2,a2,...)" of a parameter lists, in pairs
// of an action code and an argument, what a change of the parameter does to the others.
// The data set evaluates it after every stored change of the parameter and Config over the
// whole data set.
#pragma once

#include <string_view>

#include "dataset/relation_actions.h"

namespace k7140 {

// Action codes.
inline constexpr ULONG kRelationEnumeration = 1;
inline constexpr ULONG kRelationWritability = 2;
inline constexpr ULONG kRelationOptionalPages = 4;
inline constexpr ULONG kRelationOptionalViewPages = 8;
inline constexpr ULONG kRelationAvailability = 16;
inline constexpr ULONG kRelationDefault = 32;
inline constexpr ULONG kRelationUnitConversion = 64;

// RunParameterExpressions mask bits: the "update(" and the "relation(" expression.
inline constexpr ULONG kRunUpdateExpression = 1;
inline constexpr ULONG kRunRelationExpression = 2;

// Runs the pairs of `text` in order as one bulk update (left alone while an online upload
// runs): a failing action or broadcast becomes the result and the later pairs still run;
// other codes are skipped. A unit parameter's previous unit is its current one afterwards.
// E_INVALIDARG, with nothing done, for a text without "relation(" or under 8 characters.
HRESULT EvaluateRelation(RelationContext& context, ULONG id, std::u16string_view text);

// The relation expression of every record in catalogue order, as one bulk update; failures
// are ignored. "update(" expressions are not run here.
HRESULT ApplyAllRelations(RelationContext& context);

// The parameter's expressions after a stored change: mask bit 0 its "update(" expression
// (read from the device), bit 1 its "relation(" expression, when `relations` is set. Mask 0
// answers S_FALSE; otherwise the last failure or S_OK.
HRESULT RunParameterExpressions(RelationContext& context, ULONG id, ULONG mask, bool relations);

}  // namespace k7140
