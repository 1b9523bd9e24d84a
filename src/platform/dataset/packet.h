#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/dataset/dataset.h"

namespace incorpora::dataset {

// The two forms of the XML data-packet format: Windows-1252 bytes with no encoding declaration
// (the plain form, which the file set uses), or UTF-8 with its declaration.
enum class PacketEncoding { Windows1252, Utf8 };

// Reads a data packet: fields, rows and change log (the rows' current values are the dataset's
// rows; original values stay in the log). Throws PacketError naming `sourceName` and the fault;
// nothing is half-loaded.
Dataset parsePacket(std::string bytes, const std::string& sourceName);
Dataset loadPacket(const std::filesystem::path& file);
// Replaces the dataset's fields, rows, filter and indexes with the file's; keeps its provider and
// event handlers. On failure the dataset is unchanged.
void loadFromFile(Dataset& dataset, const std::filesystem::path& file);
// Replaces the dataset's fields, rows, filter and indexes with `loaded`'s; keeps its name,
// provider and event handlers.
void adoptRows(Dataset& dataset, Dataset loaded);

// Writes every row with the change log, so that a reader gets the rows as read and the edits.
// A dataset in Edit or Insert state is refused: post first.
std::string packetText(const Dataset& dataset,
                       PacketEncoding encoding = PacketEncoding::Windows1252);
void savePacket(const Dataset& dataset, const std::filesystem::path& file,
                PacketEncoding encoding = PacketEncoding::Windows1252);

}  // namespace incorpora::dataset
