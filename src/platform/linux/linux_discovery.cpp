// The port list and the converters of the discovered serial ttys.

#include "platform/linux/linux_discovery.h"

#include <algorithm>
#include <cctype>

namespace bw {

namespace {

// These are compared without regard to case, since hex digits may come in either case.
constexpr const char* kVendorId = "0403";
constexpr const char* kProductId = "6001";

bool EqualNoCase(const std::string& a, const std::string& b) {
    // The four-iterator form of std::equal makes strings of different lengths compare unequal
    // instead of reading past the shorter one.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool OfTheBoardsType(const FtdiConverter& c) {
    return EqualNoCase(c.vendor_id, kVendorId) && EqualNoCase(c.product_id, kProductId);
}

// "1-1.10", interface 0 -> {1, 1, 10, 0}: numbers compare as numbers (1-1.2 before 1-1.10).
std::vector<long> UsbOrder(const FtdiConverter& c) {
    std::vector<long> order;
    // A value of -1 means no digits are being collected. A run of digits builds one number, and
    // any other character ends it, so separators such as '-' and '.' are never stored.
    long number = -1;
    for (const char ch : c.usb_path) {
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            number = (number < 0 ? 0 : number * 10) + (ch - '0');
        } else if (number >= 0) {
            order.push_back(number);
            number = -1;
        }
    }
    if (number >= 0) order.push_back(number);
    // The interface number comes last, so two ports of one converter with equal paths sort by
    // interface.
    order.push_back(c.interface_number);
    return order;
}

ConverterFacts FactsOf(const SerialTty& tty) {
    ConverterFacts facts;
    // An empty serial or USB path leaves that fact at its default.
    if (!tty.ftdi->serial.empty()) facts.serial = tty.ftdi->serial;
    if (!tty.ftdi->usb_path.empty()) facts.location = tty.ftdi->usb_path;
    facts.port = tty.name;
    return facts;
}

}  // namespace

std::vector<std::string> PortNamesOf(const std::vector<SerialTty>& ttys) {
    std::vector<std::string> names;
    for (const SerialTty& t : ttys) names.push_back(t.name);
    return names;
}

std::vector<ConverterFacts> ConvertersOf(const std::vector<SerialTty>& ttys) {
    std::vector<const SerialTty*> converters;
    for (const SerialTty& t : ttys)
        if (t.ftdi && OfTheBoardsType(*t.ftdi)) converters.push_back(&t);
    // The sort is stable, so converters with equal USB order keep their discovery order. Vectors
    // compare element by element, so a path that is a prefix of another sorts first.
    std::stable_sort(converters.begin(), converters.end(),
                     [](const SerialTty* a, const SerialTty* b) {
                         return UsbOrder(*a->ftdi) < UsbOrder(*b->ftdi);
                     });
    std::vector<ConverterFacts> facts;
    for (const SerialTty* t : converters) facts.push_back(FactsOf(*t));
    return facts;
}

}  // namespace bw
