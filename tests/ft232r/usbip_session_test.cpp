// The emulator as a USB/IP client meets it: the device list, the import, the descriptors
// the kernel reads while it enumerates, and unlinking transfers.

#include "loopback.h"
#include "usbip_client.h"

namespace bw::sim::ft232r {
namespace {

using usbip::Get16;
using usbip::Get32;

using UsbipSession = EmulatorTest;

// The reply is a 12-byte header (version, code, and the device count at 8), one 0x138-byte device
// record, and 4 bytes for the single interface. The record holds the bus id at 256, the speed at
// 0x128, vendor, product and bcdDevice at 0x12C to 0x130, and the interface count in its last
// byte. After a devlist answer the server closes the connection.
TEST_F(UsbipSession, TheDeviceListShowsOneFt232rAndEndsTheConnection) {
    Send(usbip::OpHeaderBytes(usbip::kOpReqDevlist, 0));
    Bytes r = Receive(12 + 0x138 + 4);
    ASSERT_EQ(r.size(), 12u + 0x138 + 4);
    EXPECT_EQ(Get16(r.data()), usbip::kVersion);
    EXPECT_EQ(Get16(r.data() + 2), usbip::kOpRepDevlist);
    EXPECT_EQ(Get32(r.data() + 8), 1u);
    const std::uint8_t* d = r.data() + 12;
    EXPECT_EQ(usbip::ReadBusId(d + 256), "1-1");
    EXPECT_EQ(Get32(d + 0x128), usbip::kSpeedFull);
    EXPECT_EQ(Get16(d + 0x12C), 0x0403);
    EXPECT_EQ(Get16(d + 0x12E), 0x6001);
    EXPECT_EQ(Get16(d + 0x130), 0x0600);
    EXPECT_EQ(d[0x137], 1);  // interfaces
    // The interface entry: class, subclass and protocol, then a padding byte.
    EXPECT_EQ(Bytes(d + 0x138, d + 0x13C), (Bytes{0xFF, 0xFF, 0xFF, 0}));
    EXPECT_TRUE(Closed());
}

TEST_F(UsbipSession, ListensOnTheLoopbackAndAcceptsClients) {
    // Port 0 lets the system pick a free port, which Listen returns.
    int port = server.Listen("127.0.0.1", 0);
    ASSERT_GT(port, 0);
    const int tcp = ConnectToLoopback(port);
    ASSERT_GE(tcp, 0) << "the connection was refused";
    // The TCP client is accepted during a Step call, not by Listen.
    server.Step(100);  // the connection is accepted
    Send(usbip::OpHeaderBytes(usbip::kOpReqDevlist, 0), tcp);
    Bytes r = Receive(12 + 0x138 + 4, tcp);
    EXPECT_EQ(r.size(), 12u + 0x138 + 4);
    EXPECT_TRUE(Closed(tcp));
    close(tcp);
    // Listen takes a numeric address; a host name makes it throw std::runtime_error.
    EXPECT_THROW(server.Listen("localhost", 0), std::runtime_error);  // an address, not a name
}

TEST_F(UsbipSession, ImportAnswersWithTheDeviceAndKeepsTheConnection) {
    Send(usbip::ImportRequest("1-1"));
    // An import reply is an 8-byte header followed directly by the same device record, with no
    // count field.
    Bytes r = Receive(8 + 0x138);
    ASSERT_EQ(r.size(), 8u + 0x138);
    EXPECT_EQ(Get16(r.data() + 2), usbip::kOpRepImport);
    EXPECT_EQ(Get32(r.data() + 4), 0u);
    EXPECT_EQ(usbip::ReadBusId(r.data() + 8 + 256), "1-1");
    EXPECT_EQ(Get16(r.data() + 8 + 0x12C), 0x0403);
    EXPECT_FALSE(Closed());
    EXPECT_TRUE(server.Imported());

    // A second import while the device is in use is refused, as is an unknown bus id.
    for (const char* busid : {"1-1", "2-1"}) {
        int other = Connect();
        Send(usbip::ImportRequest(busid), other);
        Bytes refused = Receive(8, other);
        ASSERT_EQ(refused.size(), 8u);
        EXPECT_EQ(Get32(refused.data() + 4), 1u) << busid;
        EXPECT_TRUE(Closed(other));
        close(other);
    }
}

TEST_F(UsbipSession, TheImportedConnectionEndingFinishesTheServer) {
    Import();
    EXPECT_FALSE(server.Finished());
    // Setting client to -1 keeps the fixture's destructor from closing the descriptor a second
    // time.
    close(client);
    client = -1;
    server.Step(0);
    EXPECT_TRUE(server.Finished());
}

TEST_F(UsbipSession, DescriptorsAreThoseOfAnFt232r) {
    Import();
    // Asking for 64 bytes of the device descriptor returns only its 18.
    Bytes dev = Control(0x80, 6, 0x0100, 0, 64).data;
    ASSERT_EQ(dev.size(), 18u);
    EXPECT_EQ(dev[7], 8);  // control packets
    EXPECT_EQ(dev[8] | dev[9] << 8, 0x0403);
    EXPECT_EQ(dev[10] | dev[11] << 8, 0x6001);
    EXPECT_EQ(dev[12] | dev[13] << 8, 0x0600);
    EXPECT_EQ(dev[16], 3);  // the serial number's string

    // Asked for 8, the reply is cut to the requested length.
    EXPECT_EQ(Control(0x80, 6, 0x0100, 0, 8).data.size(), 8u);  // the kernel's first look

    Bytes config = Control(0x80, 6, 0x0200, 0, 255).data;
    // Configuration (9) + interface (9) + two endpoints (7 each) = 32 bytes, so the endpoint
    // descriptors begin at offset 18.
    ASSERT_EQ(config.size(), 32u);
    EXPECT_EQ(config[9 + 4], 2);  // endpoints
    // Endpoint 0x81 is bulk IN and 0x02 is bulk OUT, each with 64-byte packets.
    EXPECT_EQ(Bytes(config.begin() + 18, config.end()),
              (Bytes{7, 5, 0x81, 2, 64, 0, 0, 7, 5, 0x02, 2, 64, 0, 0}));

    Bytes serial = Control(0x80, 6, 0x0303, 0x0409, 255).data;
    std::string text;
    // A string descriptor starts with its length and type bytes, followed by UTF-16LE; for ASCII
    // text the low byte of each pair is enough.
    for (std::size_t i = 2; i + 1 < serial.size(); i += 2) text += static_cast<char>(serial[i]);
    EXPECT_EQ(text, "A6008isP");

    EXPECT_EQ(Control(0x00, 9, 1, 0, 0).status, 0);                          // set configuration
    EXPECT_EQ(Control(0x80, 6, 0x0600, 0, 10).status, usbip::kStatusStall);  // no qualifier
    EXPECT_EQ(Control(0x21, 0x22, 0, 0, 0).status, usbip::kStatusStall);     // class request
}

// A converter whose maker wrote no serial number names no serial string, and has none to give.
class UsbipSessionWithoutSerial : public EmulatorTest {
  protected:
    // An empty serial builds the device without a serial number.
    UsbipSessionWithoutSerial() : EmulatorTest({}, {}, "") {}
};

TEST_F(UsbipSessionWithoutSerial, TheDeviceNamesNoSerialNumberString) {
    Import();
    Bytes dev = Control(0x80, 6, 0x0100, 0, 64).data;
    ASSERT_EQ(dev.size(), 18u);
    EXPECT_EQ(dev[14], 1);  // manufacturer
    EXPECT_EQ(dev[15], 2);  // product
    EXPECT_EQ(dev[16], 0);  // no serial number
    // Index 3 stalls, while index 2, the product string, still answers.
    EXPECT_EQ(Control(0x80, 6, 0x0303, 0x0409, 255).status, usbip::kStatusStall);
    EXPECT_EQ(Control(0x80, 6, 0x0302, 0x0409, 255).status, 0);
}

TEST_F(UsbipSession, UnlinkCancelsAWaitingTransferOrFindsItDone) {
    Import();
    // The IN transfer stays waiting, so unlink 8 finds it; the RET_UNLINK carries the unlink's own
    // seqnum and the unlinked status, and nothing is left pending.
    Submit(7, 1, usbip::kDirIn, 512);
    Send(usbip::UnlinkBytes(usbip::Unlink{8, 0x10002, 7}));
    auto r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->command, usbip::kRetUnlink);
    EXPECT_EQ(r->seqnum, 8u);
    EXPECT_EQ(r->status, usbip::kStatusUnlinked);
    EXPECT_EQ(device.PendingIn(), 0u);

    // A second unlink of 7 finds nothing waiting and answers with status 0.
    Send(usbip::UnlinkBytes(usbip::Unlink{9, 0x10002, 7}));
    r = NextRet();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 0);
}

TEST_F(UsbipSession, GarbageOnTheImportedConnectionEndsIt) {
    Import();
    // 48 bytes of 0x77 form no valid command; the server closes the connection, and because it was
    // the imported one, the server finishes.
    Send(Bytes(48, 0x77));
    EXPECT_TRUE(Closed());
    EXPECT_TRUE(server.Finished());
}

}  // namespace
}  // namespace bw::sim::ft232r
