/*
 * Implements Field's checked accessors: each one reads its JSON value, and any mismatch calls
 * Fail. Fail throws a ScenarioError carrying the field's dotted path, or "scenario" at the root.
 * Member and Element build child Fields whose paths extend the parent's, so a check deep in the
 * tree still names its own field.
 */
#include "sim/model/scenario_fields.h"

#include <cmath>

namespace bw::sim {

void Field::Fail(const std::string& what) const {
    std::string name = path_.empty() ? std::string("scenario") : path_;
    throw ScenarioError(name, name + ": " + what);
}

Field Field::Member(const std::string& name) const {
    // At the root the name stands alone: "board", then "board.faults", then Element gives
    // "board.faults[0]".
    return Field(value_.at(name), path_.empty() ? name : path_ + "." + name);
}

Field Field::Element(std::size_t index) const {
    return Field(value_.at(index), path_ + "[" + std::to_string(index) + "]");
}

void Field::ExpectObject() const {
    if (!value_.is_object()) Fail("expected an object");
}

void Field::ExpectObject(std::initializer_list<const char*> known) const {
    ExpectObject();
    for (const auto& item : value_.items()) {
        bool found = false;
        for (const char* k : known) found = found || item.key() == k;
        if (!found) {
            // An empty name is spelled as JSON writes it, so the message still names it.
            const std::string key = item.key().empty() ? "\"\"" : item.key();
            std::string name = path_.empty() ? key : path_ + "." + key;
            throw ScenarioError(name, name + ": unknown field");
        }
    }
}

void Field::ExpectArray() const {
    if (!value_.is_array()) Fail("expected a list");
}

std::string Field::String() const {
    if (!value_.is_string()) Fail("expected a string");
    return value_.get<std::string>();
}

double Field::NonNegativeNumber() const {
    if (!value_.is_number()) Fail("expected a number");
    double v = value_.get<double>();
    if (!std::isfinite(v) || v < 0) Fail("expected a number of at least 0");
    return v;
}

std::uint64_t Field::NonNegativeInteger() const {
    // nlohmann keeps a parsed non-negative integer as unsigned and a negative one as signed; a
    // float such as 3.0 is neither, so it fails.
    if (value_.is_number_unsigned()) return value_.get<std::uint64_t>();
    if (value_.is_number_integer() && value_.get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(value_.get<std::int64_t>());
    Fail("expected a whole number of at least 0");
}

int Field::PositiveInt() const {
    std::uint64_t v = NonNegativeInteger();
    // The upper bound keeps the cast to int exact.
    if (v == 0 || v > 100000) Fail("expected a whole number from 1 to 100000");
    return static_cast<int>(v);
}

bool Field::Bool() const {
    if (!value_.is_boolean()) Fail("expected true or false");
    return value_.get<bool>();
}

Bytes Field::Hex() const {
    std::optional<Bytes> bytes = ParseHex(String());
    if (!bytes) Fail("expected hex bytes such as \"B0\" or \"80 0C\"");
    return *bytes;
}

std::size_t Field::OneOf(const std::vector<std::string>& names) const {
    // A non-string leaves text empty and matches no name. The message then lists the choices, for
    // example: expected one of "unplug", "line_error", "stall".
    std::string text = value_.is_string() ? value_.get<std::string>() : std::string();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (value_.is_string() && text == names[i]) return i;
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "\"" : ", \"") + n + "\"";
    Fail("expected one of " + list);
}

}  // namespace bw::sim
