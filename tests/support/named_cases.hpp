// Named cases for parameterised tests: each case shows a readable name in the test's name
// and all its fields when it fails, instead of "GetParam() = 120-byte object <...>".
//
//   struct WrapCase { const char* name; std::string text; int lines; };
//   void PrintTo(const WrapCase& c, std::ostream* os) { qw::test::PrintCase(c, os); }
//   INSTANTIATE_TEST_SUITE_P(Texts, WrapTest, ::testing::Values(...), qw::test::CaseName{});
//
// PrintCase prints an aggregate of up to ten fields as {field, field, ...}; CaseName names
// the case after its `name` field, or after the parameter itself when that is a string, or
// else after its place and the parameter as printed.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

namespace qw::test {

namespace detail {

// Converts to any field type, so that Case{AnyField{}, ...} tells how many fields Case has.
struct AnyField {
    template <class T>
    operator T() const;  // NOLINT(google-explicit-constructor): declared only, never called
};

template <class Case, class... Fields>
constexpr std::size_t FieldCount() {
    if constexpr (requires { Case{Fields{}..., AnyField{}}; }) {
        return FieldCount<Case, Fields..., AnyField>();
    } else {
        return sizeof...(Fields);
    }
}

template <class Field>
void PrintField(std::ostream* os, const Field& field, bool first) {
    if (!first) *os << ", ";
    if constexpr (requires { &Field::operator(); }) {
        *os << "<function>";
    } else {
        *os << ::testing::PrintToString(field);
    }
}

template <class... Fields>
void PrintFields(std::ostream* os, const Fields&... fields) {
    bool first = true;
    *os << "{";
    ((PrintField(os, fields, first), first = false), ...);
    *os << "}";
}

}  // namespace detail

template <class Case>
void PrintCase(const Case& c, std::ostream* os) {
    static_assert(std::is_aggregate_v<Case>, "PrintCase prints aggregates");
    constexpr std::size_t n = detail::FieldCount<Case>();
    static_assert(n >= 1 && n <= 10, "PrintCase prints one to ten fields");
    if constexpr (n == 1) {
        const auto& [a] = c;
        detail::PrintFields(os, a);
    } else if constexpr (n == 2) {
        const auto& [a, b] = c;
        detail::PrintFields(os, a, b);
    } else if constexpr (n == 3) {
        const auto& [a, b, d] = c;
        detail::PrintFields(os, a, b, d);
    } else if constexpr (n == 4) {
        const auto& [a, b, d, e] = c;
        detail::PrintFields(os, a, b, d, e);
    } else if constexpr (n == 5) {
        const auto& [a, b, d, e, f] = c;
        detail::PrintFields(os, a, b, d, e, f);
    } else if constexpr (n == 6) {
        const auto& [a, b, d, e, f, g] = c;
        detail::PrintFields(os, a, b, d, e, f, g);
    } else if constexpr (n == 7) {
        const auto& [a, b, d, e, f, g, h] = c;
        detail::PrintFields(os, a, b, d, e, f, g, h);
    } else if constexpr (n == 8) {
        const auto& [a, b, d, e, f, g, h, i] = c;
        detail::PrintFields(os, a, b, d, e, f, g, h, i);
    } else if constexpr (n == 9) {
        const auto& [a, b, d, e, f, g, h, i, j] = c;
        detail::PrintFields(os, a, b, d, e, f, g, h, i, j);
    } else {
        const auto& [a, b, d, e, f, g, h, i, j, k] = c;
        detail::PrintFields(os, a, b, d, e, f, g, h, i, j, k);
    }
}

// A test name may hold letters, digits and underscores only.
inline std::string TestNameFrom(std::string_view text) {
    std::string name(text);
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    }
    return name;
}

// A case without a name of its own: its place in the list, then its fields as printed, each
// run of other characters one underscore (the first case {1, 2000, 36587} gives
// 0_1_2000_36587). The place keeps apart cases that print alike once so reduced.
inline std::string TestNameFromFields(std::size_t index, std::string_view printed) {
    std::string name = std::to_string(index) + "_";
    for (const char c : printed) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (name.back() == '_') name.pop_back();
    return name;
}

struct CaseName {
    template <class Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
        if constexpr (requires { std::string_view(info.param.name); }) {
            return TestNameFrom(info.param.name);
        } else if constexpr (std::is_convertible_v<const Case&, std::string_view>) {
            return TestNameFrom(info.param);
        } else {
            return TestNameFromFields(info.index, ::testing::PrintToString(info.param));
        }
    }
};

}  // namespace qw::test
