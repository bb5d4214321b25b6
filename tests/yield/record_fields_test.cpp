// One line of a record file read into the fields a summary counts: records of every program
// version as far as their fields go, and the lines that are damaged. Every line of the tables
// is also given to an independent JSON parser, which must agree on what is JSON.

#include "yield/record_fields.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace bw {
namespace {

// A full current record: every field the summary reads is here, with converter and firmware as
// nested objects and null for location and label.
const char* const kRecord =
    R"({"started":"2026-01-01T00:00:01.071Z","ended":"2026-01-01T00:01:55.921Z",)"
    R"("duration_ms":114850,"program":"7.3","host":"bench-3","converter":{"serial":"A6008isP",)"
    R"("location":null,"port":"ttyUSB0"},"firmware":{"path":"/home/op/fw/Firmware.mot",)"
    R"("bytes":85203,"sha256":"ab12"},"mode":"normal","result":"ok",)"
    R"("message":"Programmierung erfolgreich beendet!","pages":136,"code":"ok","label":null})";

TEST(RecordFields, ACurrentRecordGivesEveryField) {
    RecordFields f;
    std::string why;
    // On failure, why holds the reason and is printed with the assertion.
    ASSERT_TRUE(ReadRecordFields(kRecord, f, why)) << why;
    EXPECT_EQ(f.started.value, "2026-01-01T00:00:01.071Z");
    EXPECT_TRUE(f.duration_given);
    EXPECT_EQ(f.duration_ms, 114850);
    EXPECT_EQ(f.host.value, "bench-3");
    EXPECT_EQ(f.serial.value, "A6008isP");
    EXPECT_EQ(f.port.value, "ttyUSB0");
    EXPECT_TRUE(f.firmware_given);
    EXPECT_EQ(f.firmware_path.value, "/home/op/fw/Firmware.mot");
    EXPECT_EQ(f.firmware_sha256.value, "ab12");
    EXPECT_EQ(f.result.value, "ok");
    EXPECT_EQ(f.code.value, "ok");
    EXPECT_EQ(f.message.value, "Programmierung erfolgreich beendet!");
}

// The line and what one field reads as.
struct FieldCase {
    const char* line;
    // A pointer to member picks which text field of RecordFields a case checks, so one table
    // covers all of them.
    const TextField RecordFields::*field;
    bool given;
    std::string value;
};

class RecordFieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(RecordFieldCases, ReadAsFarAsTheyGo) {
    const FieldCase& c = GetParam();
    // The independent parser must accept each line, so every case is valid JSON and any rejection
    // would come from ReadRecordFields alone.
    EXPECT_TRUE(nlohmann::json::accept(c.line)) << c.line;
    RecordFields f;
    // The stale code must be gone after the read, so ReadRecordFields has to reset fields a line
    // does not give; only the cases that check code see this.
    f.code = {"from the line before", true};  // cleared for each line
    std::string why;
    ASSERT_TRUE(ReadRecordFields(c.line, f, why)) << why;
    EXPECT_EQ((f.*c.field).given, c.given) << c.line;
    EXPECT_EQ((f.*c.field).value, c.value) << c.line;
}

// A field reads as given only when it is a string in its own place. Null, numbers and arrays count
// as not given, a duplicate key takes its last value, an escaped key name matches, and a serial
// nested one level deeper is not the converter's serial.
INSTANTIATE_TEST_SUITE_P(
    Table, RecordFieldCases,
    ::testing::Values(
        FieldCase{R"({"result":"failed"})", &RecordFields::code, false, ""},  // before `code`
        FieldCase{R"({"code":null})", &RecordFields::code, false, ""},
        FieldCase{R"({"code":17})", &RecordFields::code, false, ""},
        FieldCase{R"({"code":["ok"]})", &RecordFields::code, false, ""},
        FieldCase{R"({"converter":{"serial":null,"port":"COM7"}})", &RecordFields::serial, false,
                  ""},
        FieldCase{R"({"converter":"ttyUSB0"})", &RecordFields::port, false, ""},
        FieldCase{R"({"converter":{"port":"COM7"}})", &RecordFields::port, true, "COM7"},
        FieldCase{R"({"host":"a","host":"b"})", &RecordFields::host, true, "b"},
        FieldCase{R"({"\u0068ost":"escaped name"})", &RecordFields::host, true, "escaped name"},
        FieldCase{R"({"message":"A\nB \"q\" \\ \/ \u00e4 \ud83d\ude00 \t"})",
                  &RecordFields::message, true, "A\nB \"q\" \\ / \xc3\xa4 \xf0\x9f\x98\x80 \t"},
        FieldCase{R"({"message":"\u001b[31m"})", &RecordFields::message, true, "\x1b[31m"},
        FieldCase{R"({"extra":{"a":[1,2.5e-3,{"b":[true,false,null]}],"c":""},"host":"h"})",
                  &RecordFields::host, true, "h"},
        FieldCase{R"({"converter":{"usb":{"serial":"inner"}},"host":"h"})", &RecordFields::serial,
                  false, ""},
        FieldCase{"  {\"host\" : \"h\" }  ", &RecordFields::host, true, "h"},
        FieldCase{R"({})", &RecordFields::started, false, ""}));

struct DurationCase {
    const char* line;
    bool given;
    std::int64_t ms;
};

TEST(RecordFields, ADurationIsAnIntegerOrNotGiven) {
    // Only a JSON integer that fits in 64 bits is a duration. 1e3 is whole but written with an
    // exponent, so it is not given, while the int64 maximum still is.
    const DurationCase kCases[] = {
        {R"({"duration_ms":0})", true, 0},
        {R"({"duration_ms":-5})", true, -5},  // given; the histogram leaves it out
        {R"({"duration_ms":1.5})", false, 0},
        {R"({"duration_ms":1e3})", false, 0},
        {R"({"duration_ms":"114850"})", false, 0},
        {R"({"duration_ms":null})", false, 0},
        {R"({"duration_ms":99999999999999999999})", false, 0},  // beyond 64 bits
        {R"({"duration_ms":9223372036854775807})", true, 9223372036854775807},
    };
    for (const DurationCase& c : kCases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(nlohmann::json::accept(c.line));
        RecordFields f;
        std::string why;
        ASSERT_TRUE(ReadRecordFields(c.line, f, why)) << why;
        EXPECT_EQ(f.duration_given, c.given);
        EXPECT_EQ(f.duration_ms, c.ms);
    }
}

TEST(RecordFields, AFirmwareOfNullIsNoFile) {
    RecordFields f;
    std::string why;
    // A firmware object without sha256 still counts as given; only its missing member is not.
    ASSERT_TRUE(ReadRecordFields(R"({"firmware":{"path":"p"}})", f, why));
    EXPECT_TRUE(f.firmware_given);
    EXPECT_FALSE(f.firmware_sha256.given);
    // The same RecordFields is read again, so a null firmware must clear the path left by the line
    // before.
    ASSERT_TRUE(ReadRecordFields(R"({"firmware":null})", f, why));
    EXPECT_FALSE(f.firmware_given);
    EXPECT_FALSE(f.firmware_path.given);
}

struct DamagedCase {
    std::string line;
    bool json;  // JSON, but no record: not one object, or nested deeper than any record
};

TEST(RecordFields, ALineThatIsNotOneJsonObjectIsDamaged) {
    // Forty nested arrays are valid JSON but deeper than any record, so the reader rejects them.
    const std::string deep = std::string(40, '[') + std::string(40, ']');
    const DamagedCase kCases[] = {
        {"", false},
        {"{", false},
        {std::string(kRecord).substr(0, 120), false},  // cut off, as by a full disk
        {"[1]", true},
        {"\"text\"", true},
        {"{\"a\":" + deep + "}", true},
        {"{\"a\":1,}", false},
        {"{\"a\" 1}", false},
        {"{a:1}", false},
        {"{\"a\":01}", false},
        {"{\"a\":-}", false},
        {"{\"a\":1.}", false},
        {"{\"a\":1e}", false},
        {"{\"a\":tru}", false},
        {"{\"a\":\"tab\there\"}", false},  // a raw control character
        {"{\"a\":\"\\x41\"}", false},
        {"{\"a\":\"\\u12\"}", false},
        {"{\"a\":\"\\ud800\"}", false},  // half a surrogate pair
        {"{\"a\":\"\\udc00\\ud800\"}", false},
        {"{\"a\":\"open}", false},
        {"{\"a\":1} {\"b\":2}", false},
        {"{\"a\":[1 2]}", false},
    };
    for (const DamagedCase& c : kCases) {
        SCOPED_TRACE(c.line);
        // The json flag holds what the independent parser says; ReadRecordFields rejects every
        // line either way and must give a reason.
        EXPECT_EQ(nlohmann::json::accept(c.line), c.json);
        RecordFields f;
        std::string why;
        EXPECT_FALSE(ReadRecordFields(c.line, f, why));
        EXPECT_FALSE(why.empty());
    }
}

}  // namespace
}  // namespace bw
