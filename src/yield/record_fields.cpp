/*
 * Reads one line of a record file as JSON, copying only the fields a summary needs into
 * RecordFields and checking, then dropping, everything else. ReadRecordFields clears every field
 * and runs a LineScanner, whose single cursor `at_` walks the line once. Record expects exactly
 * one object. Object hands each member name to a callback: TopField at the top, and small lambdas
 * inside "converter" and "firmware". Values nobody asked for go through Skip, which recurses
 * through Object and Array up to kMaxDepth. The first failure's German reason is kept in `why_`
 * and given back to the caller.
 */
#include "yield/record_fields.h"

#include <cstring>
#include <limits>

namespace bw {
namespace {

// Deeper than any record; a line nested further is damaged, not a stack to exhaust.
constexpr int kMaxDepth = 32;

// Empties the value but keeps its capacity, and marks the field not given, so a field missing from
// this line cannot keep the previous line's text.
void Clear(TextField& field) {
    field.value.clear();
    field.given = false;
}

// Encodes a code point as 1 to 4 UTF-8 bytes. For example, U+00E9 gives 0xC0|(0xE9>>6)=0xC3 and
// then 0x80|(0xE9&0x3F)=0xA9. Unicode passes only non-surrogate values up to 0x10FFFF.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// Gives -1 for anything that is not a hex digit, in either case; Hex4 treats that as an incomplete
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A JSON reader over one line that keeps only the fields asked for: a record is a flat object
// with two small objects in it, and a general parser that builds every value costs several
// times the time of reading the file.
class LineScanner {
  public:
    LineScanner(std::string_view line, RecordFields& fields) : s_(line), f_(fields) {}

    // Whitespace may surround the object, but anything else after it fails, so two objects on one
    // line count as damaged.
    bool Record() {
        SkipSpace();
        if (!Peek('{')) return Fail("keine JSON-Zeile eines Laufs");
        if (!Object(0, [this](std::string_view key, int depth) { return TopField(key, depth); }))
            return false;
        SkipSpace();
        return at_ == s_.size() || Fail("nach dem Objekt steht noch etwas");
    }

    const std::string& Why() const { return why_; }

  private:
    // Only the first reason set is kept. It always returns false, so callers can write `return
    // Fail(...)`.
    bool Fail(const char* why) {
        if (why_.empty()) why_ = why;
        return false;
    }

    // Only JSON's four whitespace characters count as space here.
    void SkipSpace() {
        while (at_ < s_.size() &&
               (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r'))
            ++at_;
    }

    bool Peek(char c) const { return at_ < s_.size() && s_[at_] == c; }

    // An object; `field` reads each member's value (the cursor at the value).
    template <typename Field>
    bool Object(int depth, Field&& field) {
        // The top object is depth 0 and each nested value is one deeper; the check fails before
        // recursing further, which bounds stack use on a damaged line.
        if (depth > kMaxDepth) return Fail("zu tief verschachtelt");
        ++at_;  // '{'
        SkipSpace();
        if (Peek('}')) return ++at_, true;
        for (;;) {
            SkipSpace();
            if (!Peek('"')) return Fail("ein Feldname fehlt");
            // The name views the line or key_; it is only compared before the value is read.
            std::string_view name;
            if (!String(name, key_)) return false;
            SkipSpace();
            if (!Peek(':')) return Fail("nach einem Feldnamen fehlt \":\"");
            ++at_;
            SkipSpace();
            // The callback must read the whole value and leave the cursor just after it; it
            // receives the member's depth.
            if (!field(name, depth + 1)) return false;
            SkipSpace();
            // A trailing comma before '}' fails on the next round with "ein Feldname fehlt",
            // because no name follows.
            if (Peek(',')) {
                ++at_;
                continue;
            }
            if (Peek('}')) return ++at_, true;
            return Fail("das Objekt ist nicht abgeschlossen");
        }
    }

    // Elements are never kept; each one is validated through Skip at the next depth.
    bool Array(int depth) {
        if (depth > kMaxDepth) return Fail("zu tief verschachtelt");
        ++at_;  // '['
        SkipSpace();
        if (Peek(']')) return ++at_, true;
        for (;;) {
            SkipSpace();
            if (!Skip(depth + 1)) return false;
            SkipSpace();
            if (Peek(',')) {
                ++at_;
                continue;
            }
            if (Peek(']')) return ++at_, true;
            return Fail("die Liste ist nicht abgeschlossen");
        }
    }

    // A value nobody asked for: read, checked and forgotten.
    bool Skip(int depth) {
        // A cursor at the line's end means the value was cut off.
        if (at_ >= s_.size()) return Fail("die Zeile endet mitten im Wert");
        switch (s_[at_]) {
            case '{':
                return Object(depth, [this](std::string_view, int d) { return Skip(d); });
            case '[':
                return Array(depth);
            case '"': {
                std::string_view ignored;
                // A separate buffer, so decoding a skipped escaped string cannot overwrite `key_`
                // while a member name may still view it.
                scratch_.clear();
                return String(ignored, scratch_);
            }
            default: {
                // A number or literal is validated by Scalar, and its value is thrown away.
                bool integer = false;
                std::int64_t number = 0;
                return Scalar(integer, number);
            }
        }
    }

    // A string value into `field`; any other value leaves it not given.
    bool Text(TextField& field, int depth) {
        // A non-string value is skipped, so the field stays as ReadRecordFields cleared it: not
        // given. With a duplicate key, a later string replaces an earlier one, and a later
        // non-string leaves the earlier one in place.
        if (!Peek('"')) return Skip(depth);
        field.value.clear();
        std::string_view text;
        if (!String(text, field.value)) return false;
        // Without escapes, `text` views the line and must be copied. With escapes, String has
        // already decoded into `value` and `text` views it, so no copy is needed.
        if (text.data() != field.value.data()) field.value.assign(text);
        field.given = true;
        return true;
    }

    // Keys are compared exactly. Unknown keys and their values are skipped, so records carrying
    // extra fields still read.
    bool TopField(std::string_view key, int depth) {
        if (key == "started") return Text(f_.started, depth);
        if (key == "host") return Text(f_.host, depth);
        if (key == "result") return Text(f_.result, depth);
        if (key == "code") return Text(f_.code, depth);
        if (key == "message") return Text(f_.message, depth);
        if (key == "duration_ms") return Duration(depth);
        // The "converter" key is entered only when its value is an object. Clearing serial and
        // port here makes a second "converter" object replace the first one's fields entirely
        // instead of mixing with them.
        if (key == "converter" && Peek('{')) {
            Clear(f_.serial);
            Clear(f_.port);
            return Object(depth, [this](std::string_view k, int d) {
                if (k == "serial") return Text(f_.serial, d);
                if (k == "port") return Text(f_.port, d);
                return Skip(d);
            });
        }
        // Any value for "firmware" other than an object, null included, sets firmware_given to
        // false and is skipped.
        if (key == "firmware" && Peek('{')) {
            f_.firmware_given = true;
            Clear(f_.firmware_path);
            Clear(f_.firmware_sha256);
            return Object(depth, [this](std::string_view k, int d) {
                if (k == "path") return Text(f_.firmware_path, d);
                if (k == "sha256") return Text(f_.firmware_sha256, d);
                return Skip(d);
            });
        }
        if (key == "firmware") f_.firmware_given = false;
        return Skip(depth);
    }

    // Only a value starting with '-' or a digit is read as a number. A fraction, an exponent or a
    // value too large (for example 12.5, 1e3 or 2^63) reads without error but leaves the duration
    // not given and 0. A string, null or object is skipped and likewise not given.
    bool Duration(int depth) {
        if (at_ < s_.size() && (s_[at_] == '-' || (s_[at_] >= '0' && s_[at_] <= '9'))) {
            bool integer = false;
            std::int64_t number = 0;
            if (!Scalar(integer, number)) return false;
            f_.duration_given = integer;
            f_.duration_ms = integer ? number : 0;
            return true;
        }
        f_.duration_given = false;
        return Skip(depth);
    }

    // A number or a literal; `integer` says whether it was an integer that fits.
    bool Scalar(bool& integer, std::int64_t& number) {
        for (const char* literal : {"true", "false", "null"}) {
            const std::size_t n = std::strlen(literal);
            // A literal is matched as a prefix. Any letters that follow are left for the caller,
            // which then fails on them.
            if (s_.substr(at_, n) == literal) return at_ += n, true;
        }
        const bool negative = Peek('-');
        if (negative) ++at_;
        const std::size_t digits = at_;
        bool fits = true;
        std::uint64_t value = 0;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') {
            const auto digit = static_cast<std::uint64_t>(s_[at_] - '0');
            // Overflow check before multiplying. With value 922337203685477580, the digit 7 still
            // fits ((max-7)/10 equals value, so the result is exactly INT64_MAX), but the digit 8
            // does not. The bound is INT64_MAX for both signs, so -9223372036854775808 reads as
            // not fitting.
            if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) fits = false;
            value = value * 10 + digit;
            ++at_;
        }
        if (at_ == digits) return Fail("ein Wert ist kein JSON");
        // A lone "0" and "-0" are accepted, while "012" fails, as JSON requires.
        if (s_[digits] == '0' && at_ - digits > 1) return Fail("eine Zahl mit führender Null");
        bool fraction = false;
        if (Peek('.')) {
            fraction = true;
            ++at_;
            if (!Digits()) return false;
        }
        if (Peek('e') || Peek('E')) {
            fraction = true;
            ++at_;
            if (Peek('+') || Peek('-')) ++at_;
            if (!Digits()) return false;
        }
        // Any fraction or exponent makes the number non-integer, even "1.0".
        integer = fits && !fraction;
        number = negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
        return true;
    }

    // At least one digit.
    bool Digits() {
        // Used after '.' and after an exponent sign; "1." and "1e" fail here.
        const std::size_t first = at_;
        while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
        return at_ > first || Fail("eine Zahl ohne Ziffern");
    }

    // A string at the cursor. Without escapes `text` views the line; with escapes the string is
    // decoded into `decoded` and `text` views that.
    bool String(std::string_view& text, std::string& decoded) {
        // Fast path: scan to the closing quote or the first backslash. Bytes of 0x20 and above,
        // including UTF-8 sequences, pass unchecked.
        ++at_;  // '"'
        const std::size_t first = at_;
        while (at_ < s_.size() && s_[at_] != '"' && s_[at_] != '\\') {
            if (static_cast<unsigned char>(s_[at_]) < 0x20)
                return Fail("ein Steuerzeichen in einem Text");
            ++at_;
        }
        if (at_ >= s_.size()) return Fail("ein Text ist nicht abgeschlossen");
        if (s_[at_] == '"') {
            text = s_.substr(first, at_ - first);
            ++at_;
            return true;
        }
        // Slow path: copy the part before the first backslash, then decode the rest character by
        // character.
        decoded.assign(s_.substr(first, at_ - first));
        while (at_ < s_.size() && s_[at_] != '"') {
            const char c = s_[at_];
            if (static_cast<unsigned char>(c) < 0x20)
                return Fail("ein Steuerzeichen in einem Text");
            if (c != '\\') {
                decoded += c;
                ++at_;
                continue;
            }
            if (!Escape(decoded)) return false;
        }
        if (at_ >= s_.size()) return Fail("ein Text ist nicht abgeschlossen");
        ++at_;
        // `text` now views `decoded` and stays valid only until that buffer changes.
        text = decoded;
        return true;
    }

    bool Escape(std::string& out) {
        // An escape needs the backslash plus one more character; a line ending after the backslash
        // is cut off.
        if (at_ + 1 >= s_.size()) return Fail("ein Text ist nicht abgeschlossen");
        const char c = s_[at_ + 1];
        // Steps past both characters, so Unicode starts reading at the first hex digit.
        at_ += 2;
        switch (c) {
            case '"':
                out += '"';
                return true;
            case '\\':
                out += '\\';
                return true;
            case '/':
                out += '/';
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                return Unicode(out);
            default:
                return Fail("ein unbekanntes Escape in einem Text");
        }
    }

    // Reads exactly four hex digits; on failure the cursor is not advanced.
    bool Hex4(std::uint32_t& code) {
        if (at_ + 4 > s_.size()) return Fail("ein unvollständiges \\u-Escape");
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const int v = HexValue(s_[at_ + i]);
            if (v < 0) return Fail("ein unvollständiges \\u-Escape");
            code = code * 16 + static_cast<std::uint32_t>(v);
        }
        at_ += 4;
        return true;
    }

    // After "\u": a character, or a surrogate pair written as two escapes.
    bool Unicode(std::string& out) {
        std::uint32_t code = 0;
        if (!Hex4(code)) return false;
        if (code >= 0xDC00 && code <= 0xDFFF) return Fail("ein einzelnes Surrogat");
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (s_.substr(at_, 2) != "\\u") return Fail("ein einzelnes Surrogat");
            at_ += 2;
            if (!Hex4(low)) return false;
            if (low < 0xDC00 || low > 0xDFFF) return Fail("ein einzelnes Surrogat");
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        AppendUtf8(out, code);
        return true;
    }

    // The line being read; every view handed out points into it, `key_`, `scratch_` or a field.
    std::string_view s_;
    RecordFields& f_;
    std::size_t at_ = 0;
    // Decode buffer for member names that contain escapes.
    std::string key_;
    std::string scratch_;
    // The first failure's reason; it stays empty while reading succeeds.
    std::string why_;
};

}  // namespace

// Every field is reset first, so nothing from the previous line survives. On failure `fields` may
// be partly filled, and `why` is written only then.
bool ReadRecordFields(std::string_view line, RecordFields& fields, std::string& why) {
    for (TextField* t :
         {&fields.started, &fields.host, &fields.serial, &fields.port, &fields.firmware_path,
          &fields.firmware_sha256, &fields.result, &fields.code, &fields.message})
        Clear(*t);
    fields.duration_given = false;
    fields.duration_ms = 0;
    fields.firmware_given = false;
    LineScanner scanner(line, fields);
    if (scanner.Record()) return true;
    why = scanner.Why();
    return false;
}

}  // namespace bw
