/*
 * Holds a condition as a tree within one variant type: the basic form is a leaf, and the other
 * three own further conditions through Box.
 */
#pragma once
// A condition: a comparison of two units, or the and, or and not of conditions.

#include "keystone/values/type_details.hpp"

#include <variant>

namespace keystone {

// Declared ahead because the forms below box it, while its own definition, a variant of those
// forms, needs them complete.
struct Conditional;

enum class ConditionalType { eq, neq, gt, gte, lt, lte };
// The names stand in enumerator order, so a new comparison goes at the same place in both lists
// and raises the 6.
inline constexpr EnumTable<ConditionalType, 6> kConditionalTypeNames{"ConditionalType",
                                                                     {"eq", "neq", "gt", "gte", "lt", "lte"}};

struct BasicConditional {
    ConditionalType conditionalType = ConditionalType::eq;
    TypeDetails type;
    Unit value1;
    Unit value2;
    bool operator==(const BasicConditional&) const = default;
};
struct AndConditional {
    Box<Conditional> condition1;
    Box<Conditional> condition2;
    bool operator==(const AndConditional&) const = default;
};
struct OrConditional {
    Box<Conditional> condition1;
    Box<Conditional> condition2;
    bool operator==(const OrConditional&) const = default;
};
struct NotConditional {
    Box<Conditional> condition;
    bool operator==(const NotConditional&) const = default;
};

using ConditionalVariant = std::variant<BasicConditional, AndConditional, OrConditional, NotConditional>;

struct Conditional : ConditionalVariant {
    using ConditionalVariant::ConditionalVariant;
    using ConditionalVariant::operator=;
    const ConditionalVariant& variant() const { return *this; }
    // Compares the variant bases; comparing the two Conditional objects directly would call this
    // operator again without end.
    bool operator==(const Conditional& o) const { return variant() == o.variant(); }

    sprig::Json toJson() const;
    // The default depth is for the outermost call; nested reads pass their own.
    static Conditional fromJson(const sprig::Json& json, int depth = 0);
    IdSet usages(const Layout& layout) const;
};

}  // namespace keystone
