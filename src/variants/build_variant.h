#pragma once

#include "core/random_stream.h"
#include "core/state.h"
#include "tasks/press_request.h"
#include "variants/variant.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace varitask {

/// The texts of block files by their path (windows-1251 both).
using BlockTexts = std::map<std::string, std::string>;

/// One variant built in memory from the project tables of `s` (block_count, block_paths,
/// block_selection) and the task flags: the attempt loop, the answers and options of every task,
/// every draw from `draws`. The variant is numbered s.nom_file; `no_options` and `answers_apart`
/// are "Без вариантов ответов" and the answers in kro_otv.html. The engine values of `s` move on
/// as the build does. Refused, naming the block file and the task, for a task that cannot be read
/// or accepted. Draws on a recording canvas; writes nothing. With `blocks`, the block files are
/// taken from there (as read once for the press) instead of from the disk.
Variant build_variant(ProgramState &s, RandomStream &draws, const std::filesystem::path &workdir,
                      bool no_options, bool answers_apart, const std::string &date,
                      const BlockTexts *blocks = nullptr);

/// Variant `number` of the request, built from its own stream (the series seed and the number)
/// on a state of its own: the same whether it is built in a series of any length, alone, or on
/// any thread. Its pictures are numbered from 1 (see Variant::pictures_counted).
Variant build_variant(const PressRequest &request, std::uint64_t series_seed, int number,
                      const std::filesystem::path &workdir, const BlockTexts *blocks = nullptr);

/// Every block file of the request, read once (windows-1251; UTF-8 files converted): a press reads
/// its blocks at its start, so every variant of it is built from the same blocks. Refused, naming
/// the file, when one cannot be read.
BlockTexts read_blocks(const PressRequest &request);

/// The engine state of a press: the request's project tables, everything else as at start-up.
ProgramState press_state(const PressRequest &request);

} // namespace varitask
