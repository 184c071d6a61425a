#pragma once
// Filling a string-table text: its "%d", "%u" and "%s" parts take the
// arguments in order. The table texts keep the printf-like marks they were
// written with, but are never handed to printf: a damaged text cannot read
// what was not given.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// One argument of a table text: "%d" and "%u" take a number, "%s" a text.
using TextArg = std::variant<int64_t, std::string>;
// A table text with its "%d", "%u" and "%s" filled from args in order ("%%"
// is a percent sign). A specifier without an argument, or of the other kind,
// stays as it is.
std::string FormatText(std::string_view format, std::initializer_list<TextArg> args);
