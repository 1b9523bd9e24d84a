// What broken or hostile packet files cost the reader, beside a large well-formed one: each case
// is read in a child process, and the parent prints its time, its peak memory and the outcome.
//   bench_packet_limits [FOLDER]   (default: the system's temporary folder; writes up to 210 MB
//   there)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/dataset/errors.h"
#include "platform/dataset/packet.h"
#include "timing.h"

namespace {

using namespace incorpora;
namespace fs = std::filesystem;

// Packet start up to an open METADATA with three declared fields; each caller closes METADATA
// itself, after whatever it puts inside.
const char* kHead =
    "<?xml version=\"1.0\" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
    "<FIELD attrname=\"MES\" fieldtype=\"i4\"/><FIELD attrname=\"CODLO\" fieldtype=\"string\" "
    "WIDTH=\"6\"/><FIELD attrname=\"VADEM\" fieldtype=\"fixed\" DECIMALS=\"2\" WIDTH=\"14\"/>"
    "</FIELDS><PARAMS/>";

// Writes `count` repetitions of `unit` between `head` and `tail`.
void writeFile(const fs::path& file, const std::string& head, const std::string& unit, long count,
               const std::string& tail) {
  // Full runs of 4096 units go out as one prebuilt block, then the rest go out one by one: a count
  // of 10000 writes two blocks and 1808 single units.
  std::ofstream out(file, std::ios::binary);
  out << head;
  std::string block;
  for (int i = 0; i < 4096; ++i) block += unit;
  for (long i = 0; i + 4096 <= count; i += 4096) out << block;
  for (long i = count - count % 4096; i < count; ++i) out << unit;
  out << tail;
}

// Elements nested and closed again inside METADATA, where the reader looks for nothing.
void nested(const fs::path& file, long levels) {
  // Each level costs seven bytes, three to open and four to close, which is why main divides the
  // wanted size by 7.
  writeFile(file, std::string(kHead) + "<X>", "<a>", levels, "");
  std::ofstream out(file, std::ios::binary | std::ios::app);
  std::string close;
  for (int i = 0; i < 4096; ++i) close += "</a>";
  for (long i = 0; i + 4096 <= levels; i += 4096) out << close;
  for (long i = levels - levels % 4096; i < levels; ++i) out << "</a>";
  out << "</X></METADATA><ROWDATA></ROWDATA></DATAPACKET>";
}

void report(const char* name, const fs::path& file) {
  std::error_code ec;
  // A folder or a device gets size 0, and ec keeps file_size from throwing.
  auto size = fs::is_regular_file(file) ? fs::file_size(file, ec) : 0;
  // Flushing before fork keeps pending output from being printed by both processes.
  std::fflush(stdout);
  auto start = bench::Clock::now();
  pid_t child = fork();
  // The child does the load, so its memory use and any crash stay out of the parent, which reads
  // the child's peak memory through wait4.
  if (child == 0) {
    std::string outcome;
    try {
      auto ds = dataset::loadPacket(file);
      outcome = "loaded, " + std::to_string(ds.recordCount()) + " rows";
    } catch (const dataset::PacketError& e) {
      outcome = e.what();
      // Keeps up to 90 characters of the error text that follows its first colon and space.
      outcome = "refused: " + outcome.substr(outcome.find(": ") + 2, 90);
    }
    std::printf("%-26s %6.0f MB %7.2f s  ", name, size / 1048576.0, bench::secondsSince(start));
    std::printf("%s\n", outcome.c_str());
    std::fflush(stdout);
    // _exit ends the child without running exit handlers or destructors inherited from the parent.
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  // On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes; a child ended by a
  // signal is marked as killed.
  std::printf("%-26s peak memory %ld MB%s\n", "", usage.ru_maxrss / 1024,
              WIFSIGNALED(status) ? " (killed)" : "");
}

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "packet-limits";
  fs::create_directories(dir);
  std::string row = "<ROW MES=\"3\" CODLO=\"020100\" VADEM=\"100.00\"/>";
  std::string rows = std::string(kHead) + "</METADATA><ROWDATA>";

  // The row count is chosen so that the file comes to about 60 MB.
  writeFile(dir / "rows.xml", rows, row, 60L * 1048576 / row.size(), "</ROWDATA></DATAPACKET>");
  report("60 MB of rows", dir / "rows.xml");
  fs::remove(dir / "rows.xml");
  for (long mb : {60L, 210L}) {
    std::string size = std::to_string(mb) + " MB of ";
    nested(dir / "nested.xml", mb * 1048576 / 7);
    report((size + "nested elements").c_str(), dir / "nested.xml");
    fs::remove(dir / "nested.xml");
    // Three-byte opening tags after an empty ROW, never closed: 60 MB in the first round and 180
    // MB in the second; the label is worked back from the count.
    long unclosed = (mb == 60 ? 60L : 180L) * 1048576 / 3;
    writeFile(dir / "unclosed.xml", rows + "<ROW/>", "<a>", unclosed, "");
    report((std::to_string(unclosed * 3 / 1048576) + " MB of unclosed ones").c_str(),
           dir / "unclosed.xml");
    fs::remove(dir / "unclosed.xml");
  }
  // Paths that are not regular files: a folder, and a device that reads without end.
  report("a folder", dir);
  report("/dev/zero", "/dev/zero");
  fs::remove_all(dir);
}
