// SPDX-License-Identifier: GPL-3.0-or-later
// The Device field's list on a fake /dev and /sys: which ports are offered, in which order, and
// that a ttyS without a UART is not.
#include "radio/tnc_device_list.h"

#include "testing/folder_test.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FakeTrees : public FolderTest {
protected:
    FakeTrees() : FolderTest("tnc-devices") {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(FolderTest::SetUp());
        fs::create_directories(dev() / "serial" / "by-id");
        fs::create_directories(sys() / "class" / "tty");
    }

    fs::path dev() const { return folder() / "dev"; }
    fs::path sys() const { return folder() / "sys"; }
    void node(const std::string& name) const { std::ofstream(dev() / name) << ""; }
    void uart(const std::string& name, const std::string& type) const
    {
        fs::create_directories(sys() / "class" / "tty" / name);
        std::ofstream(sys() / "class" / "tty" / name / "type") << type << "\n";
    }
};

TEST_F(FakeTrees, OffersByIdNamesUsbAndAcmPortsUartsAndTheTcpForm)
{
    // ttyUSB10 is created before ttyUSB2 to show that ports sort by number, not by creation or as
    // text. ttyS, tty0 and null must stay out of the list.
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS10", "ttyS", "tty0", "null"})
        node(name);
    uart("ttyS0", "4");
    uart("ttyS1", "0");  // a port the kernel reserves, no UART behind it
    uart("ttyS10", "1");
    // The link target is relative to by-id, so two steps up lead to dev/ttyUSB2.
    fs::create_symlink("../../ttyUSB2", dev() / "serial" / "by-id" / "usb-FTDI_FT232R_A1B2-if00-port0");

    const std::string d = dev().string();
    // The adapter ttyUSB2 is expected twice, under its by-id name and under its plain name. ttyS1
    // is missing because its type is 0.
    const std::vector<TncDeviceChoice> expected = {
        {d + "/serial/by-id/usb-FTDI_FT232R_A1B2-if00-port0", "serial adapter, now ttyUSB2"},
        {d + "/ttyUSB2", "USB serial adapter"},
        {d + "/ttyUSB10", "USB serial adapter"},
        {d + "/ttyACM0", "USB modem-class device"},
        {d + "/ttyS0", "serial port, 16550A UART"},
        {d + "/ttyS10", "serial port, 8250 UART"},
        {"tcp:localhost:8001", "KISS over TCP (tcp:HOST:PORT), a software modem's usual port"},
    };
    EXPECT_EQ(listTncDevices(dev(), sys()), expected);
}

TEST_F(FakeTrees, NoDevicesAndNoTreesLeaveTheTcpForm)
{
    fs::remove_all(dev() / "serial");
    node("ttyS0");  // no type file at all: not offered
    for (const fs::path& devRoot : {dev(), folder() / "missing"}) {
        const auto choices = listTncDevices(devRoot, sys());
        ASSERT_EQ(choices.size(), 1u) << devRoot;
        EXPECT_EQ(choices[0].device, "tcp:localhost:8001");
    }
}

}  // namespace
