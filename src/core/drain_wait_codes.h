#pragma once
// The code that each sending step passes to WaitTransmitComplete; the timeout message shows it,
// so the operator's report names the exact step whose output did not drain.

namespace bw::drain {

constexpr int kSyncByte = 9;
constexpr int kBaudRateCommand = 10;
constexpr int kClearBeforeIdFrame = 11;
constexpr int kStatusAfterIdFrame = 12;
constexpr int kClearBeforeErase = 13;
constexpr int kEraseCommand = 14;
constexpr int kEraseConfirmation = 15;
constexpr int kStatusAfterErase = 16;
constexpr int kClearBeforeCodePage = 17;
constexpr int kCodePageFrame = 18;
constexpr int kStatusAfterCodePage = 19;
constexpr int kClearBeforeDataPage = 20;
constexpr int kDataPageFrame = 21;
constexpr int kStatusAfterDataPage = 22;

}  // namespace bw::drain
