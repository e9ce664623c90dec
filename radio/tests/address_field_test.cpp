// SPDX-License-Identifier: GPL-3.0-or-later
// Address fields of received frames, built by hand: direct, through repeaters, C and H bits set.
#include "radio/address_field.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Seven address bytes for CALL with an SSID value; bit 7 and the extension bit as given.
std::string address(const std::string& call, int ssid, bool bit7, bool last)
{
    std::string bytes;
    for (std::size_t i = 0; i < 6; ++i)
        bytes += static_cast<char>((i < call.size() ? call[i] : ' ') << 1);
    // 0x60 sets the two reserved bits, so SSID 12 gives 0x78, or 0x79 as the last address, and
    // 0xF8 with bit 7 set.
    bytes += static_cast<char>(0x60 | (ssid << 1) | (bit7 ? 0x80 : 0) | (last ? 0x01 : 0));
    return bytes;
}

// Control and PID bytes, which come right after the address field; the table test looks for them
// at the parsed end.
const std::string kUi = "\x03\xf0";

// A frame and the reading expected from it. An empty `field` means the parser must refuse the
// frame, and `repeatedAll` is then not compared.
struct FieldCase {
    const char* name;
    std::string frame;
    std::optional<AddressField> field;
    bool repeatedAll;
};

class AddressFieldTable : public testing::TestWithParam<FieldCase> {};

TEST_P(AddressFieldTable, ReadsToTheExtensionBit)
{
    const FieldCase& c = GetParam();
    const auto field = parseAddressField(c.frame);
    // An assertion that stops the test, because the lines below dereference both optionals and
    // need them to agree.
    ASSERT_EQ(field.has_value(), c.field.has_value());
    if (!field)
        return;
    EXPECT_EQ(field->destination, c.field->destination);
    EXPECT_EQ(field->source, c.field->source);
    EXPECT_EQ(field->repeaters, c.field->repeaters);
    EXPECT_EQ(field->end, c.field->end);
    // Checks the end against the frame itself, not only against the number that field() worked
    // out.
    EXPECT_EQ(c.frame.substr(field->end, 2), kUi);
    EXPECT_EQ(field->repeatedAll(), c.repeatedAll);
    EXPECT_EQ(field->stillOnItsWay(), !c.repeatedAll);
}

// Address bytes of `count` repeaters RPT0, RPT1 and so on, each with its index as SSID. All but
// the last have the H bit set, `lastRepeated` decides it for the last, and only the last ends the
// field. With 8 and false, RPT0 to RPT6 have passed the frame on and RPT7 has not.
std::string repeaters(int count, bool lastRepeated)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += address("RPT" + std::to_string(i), i, i + 1 < count || lastRepeated, i + 1 == count);
    return bytes;
}

// The expected reading for the table's HTTP destination and G0HHR-12 source; only the C bits and
// the repeaters vary.
AddressField field(std::vector<Ax25Address> repeaters, bool destC = false, bool srcC = false)
{
    AddressField f{{"HTTP", 0, destC}, {"G0HHR", 12, srcC}, std::move(repeaters), 0};
    // Two addresses take 14 bytes and each repeater 7 more, so one repeater gives 21. The count
    // comes from the member because the parameter has been moved from.
    f.end = 14 + 7 * f.repeaters.size();
    return f;
}

// The parsed counterpart of repeaters(): names, SSIDs and H bits must follow the same pattern, or
// the eight-repeater cases fail.
std::vector<Ax25Address> named(int count, bool lastRepeated)
{
    std::vector<Ax25Address> list;
    for (int i = 0; i < count; ++i)
        list.push_back({"RPT" + std::to_string(i), i, i + 1 < count || lastRepeated});
    return list;
}

// Its end mark is clear, so the parser has to read on to the source.
const std::string kDest = address("HTTP", 0, false, false);

// Eight repeaters are accepted and nine refused. In NoEndInTheBytes no address has the end mark
// and only six bytes follow the source, too few for another address; CutInsideAnAddress stops
// after 13 bytes, one short of a full source. The case name becomes part of the test name, so it
// must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Frames, AddressFieldTable,
    testing::Values(
        // Today's 16-byte header: no repeaters, read exactly as before.
        FieldCase{"Direct", kDest + address("G0HHR", 12, false, true) + kUi + "GET x", field({}), true},
        // A standard station's command frame: C bit in the destination, none in the source.
        FieldCase{"CommandBits", address("HTTP", 0, true, false) + address("G0HHR", 12, false, true) + kUi,
                  field({}, true, false), true},
        FieldCase{"ResponseBits", kDest + address("G0HHR", 12, true, true) + kUi, field({}, false, true), true},
        FieldCase{"OneRepeaterPassed",
                  kDest + address("G0HHR", 12, false, false) + address("WIDE1", 1, true, true) + kUi,
                  field({{"WIDE1", 1, true}}), true},
        FieldCase{"OneRepeaterAhead",
                  kDest + address("G0HHR", 12, false, false) + address("WIDE1", 1, false, true) + kUi,
                  field({{"WIDE1", 1, false}}), false},
        // The first repeater has passed it on, the second has not yet.
        FieldCase{"SecondRepeaterAhead",
                  kDest + address("G0HHR", 12, false, false) + address("RELAY", 0, true, false) +
                      address("WIDE2", 1, false, true) + kUi,
                  field({{"RELAY", 0, true}, {"WIDE2", 1, false}}), false},
        FieldCase{"EightRepeatersPassed", kDest + address("G0HHR", 12, false, false) + repeaters(8, true) + kUi,
                  field(named(8, true)), true},
        FieldCase{"EightRepeatersLastAhead", kDest + address("G0HHR", 12, false, false) + repeaters(8, false) + kUi,
                  field(named(8, false)), false},
        FieldCase{"NineRepeaters", kDest + address("G0HHR", 12, false, false) + repeaters(9, true) + kUi,
                  std::nullopt, false},
        FieldCase{"EndsAfterDestination", address("HTTP", 0, false, true) + address("G0HHR", 12, false, true) + kUi,
                  std::nullopt, false},
        FieldCase{"NoEndInTheBytes", kDest + address("G0HHR", 12, false, false) + kUi + "text", std::nullopt, false},
        FieldCase{"CutInsideAnAddress", kDest + address("G0HHR", 12, false, true).substr(0, 6), std::nullopt, false},
        FieldCase{"Empty", "", std::nullopt, false}),
    [](const testing::TestParamInfo<FieldCase>& info) { return info.param.name; });

}  // namespace
