#pragma once

#include <cstdint>

// Codes of the AV/C frames the engine exchanges with a camera's tape
// recorder/player subunit. A frame is: command type or response code, subunit
// (0x20: tape recorder/player, type 4, id 0), opcode, operands.
namespace KQAVC {

inline constexpr std::uint8_t Control = 0x00;
inline constexpr std::uint8_t Status = 0x01;

inline constexpr std::uint8_t NotImplemented = 0x08;
inline constexpr std::uint8_t Accepted = 0x09;
inline constexpr std::uint8_t Rejected = 0x0A;
inline constexpr std::uint8_t Stable = 0x0C;
inline constexpr std::uint8_t Interim = 0x0F;

inline constexpr std::uint8_t TapeSubunit = 0x20;

inline constexpr std::uint8_t TimeCodeOpcode = 0x51;
inline constexpr std::uint8_t RecordingDateOpcode = 0x53;
inline constexpr std::uint8_t RecordingTimeOpcode = 0x54;
inline constexpr std::uint8_t RecordOpcode = 0xC2;
inline constexpr std::uint8_t PlayOpcode = 0xC3;
inline constexpr std::uint8_t WindOpcode = 0xC4;
inline constexpr std::uint8_t MarkerOpcode = 0xCA;
inline constexpr std::uint8_t TransportStateOpcode = 0xD0;

// Operands of PLAY and WIND, and the transport states the camera reports.
inline constexpr std::uint8_t Forward = 0x75;
inline constexpr std::uint8_t ForwardPause = 0x7D;
inline constexpr std::uint8_t FastestForward = 0x3F;
inline constexpr std::uint8_t FastestReverse = 0x4F;
inline constexpr std::uint8_t NextFrame = 0x30;
inline constexpr std::uint8_t Rewind = 0x65;
inline constexpr std::uint8_t Stop = 0x60;
inline constexpr std::uint8_t RecordPause = 0x7D;

} // namespace KQAVC
