#pragma once
// Checked access to one JSON value of a scenario, named by its path ("board.faults[0].kind"),
// so that every complaint names the field it is about.

#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "eventlog/bytes.h"
#include "sim/model/scenario_error.h"

namespace bw::sim {

class Field {
  public:
    Field(const nlohmann::json& value, std::string path) : value_(value), path_(std::move(path)) {}

    const nlohmann::json& value() const { return value_; }
    const std::string& path() const { return path_; }
    bool IsNull() const { return value_.is_null(); }

    [[noreturn]] void Fail(const std::string& what) const;
    Field Member(const std::string& name) const;  // of an object
    Field Element(std::size_t index) const;       // of an array

    // An object whose members all are among `known`.
    void ExpectObject(std::initializer_list<const char*> known) const;
    void ExpectObject() const;
    void ExpectArray() const;
    std::string String() const;
    double NonNegativeNumber() const;
    std::uint64_t NonNegativeInteger() const;
    int PositiveInt() const;
    bool Bool() const;
    Bytes Hex() const;
    // One of `names`; returns its index.
    std::size_t OneOf(const std::vector<std::string>& names) const;

  private:
    const nlohmann::json& value_;
    std::string path_;
};

}  // namespace bw::sim
