// A replay's file, read the same on every system:
//
//   "Varnocle replay\n"                       16 bytes
//   format                                    u16 (REPLAY_FORMAT)
//   header length                             u16: the bytes of the fields below, up to the checksum
//   game version                              u8 length, then its characters
//   start time, highest level, longest rally  i64 each (the time in seconds since 1970, UTC)
//   seed                                      i32
//   frames played                             u32
//   ended                                     u8: 1 when the game ended at the frame after them
//   snapshot interval                         u32 frames
//   digest of the final state                 u64 (addToStateDigest)
//   streams                                   u8 (TAPE_STREAMS; format 1, without the drawing, 2 fewer)
//   unpacked length, packed length            u32 each
//   CRC-32 of every byte before it            u32
//   the tape                                  zlib: per stream, its length then its bytes
//   CRC-32 of every byte before it            u32
//
// Numbers are little-endian. The streams are those of game/replay_tape.h.
// Each content has one encoding: nothing follows the header's fields or the
// tape's zlib stream, no number takes a needless byte, the seed is as the
// generator takes it (format 2 on), and the snapshot interval is the game's.
#pragma once

#include <cstddef>
#include <string>

#include "game/replay_tape.h"

// Format 2 keeps the drawing's digest in the snapshots and the final digest.
inline constexpr int REPLAY_FORMAT = 2;
// The oldest format this game still plays: format 1's check covers the state
// alone, as it always did.
inline constexpr int OLDEST_REPLAY_FORMAT = 1;
// Larger files are no replay of ours: an hour of play takes some 100 KiB, and
// a full tape (REPLAY_TAPE_LIMIT) packs to a quarter of its size or less.
// With the tape unpacked beside it, a file costs 48 MiB at most.
inline constexpr std::size_t REPLAY_FILE_LIMIT = 16u << 20;

// The whole file. Packing takes a few milliseconds an hour of play: for the
// writer thread, not the frame loop.
std::string replayFileBytes(const Replay& replay);

// The file's bytes back as a replay. On failure, false, and fault says what
// is wrong as a clause ("it is cut short"); a replay that reads is whole and
// checked, and its tape holds together (tapeHoldsTogether), so it never plays
// wrongly. Nothing the size of the tape is set aside before its length is
// known to fit the run's; the tape is unpacked straight into its streams.
bool readReplayBytes(const std::string& bytes, Replay& replay, std::string& fault);

// Only as far as the header: what --replays shows, without unpacking the tape.
// The checksum is checked all the same.
bool readReplayHeader(const std::string& bytes, Replay& replay, std::string& fault);
