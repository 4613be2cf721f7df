// Tests for the kitty graphics protocol: transmission in every format and medium, chunked
// and whole, with the replies checked; the size limits and the quota, which must refuse
// hostile sizes before anything is decoded; placements, every delete specifier, screen
// events and animation.
#include "vt/detail/kitty_graphics.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/base64.h"
#include "base/testing/scoped_env.h"
#include "vt/detail/kitty_graphics_media.h"
#include "vt/testing/libpng_codec.h"

namespace vexa::vt {
namespace {

int decodes = 0;

std::optional<RgbaPixels> counting_decoder(std::span<const std::uint8_t> png) {
  ++decodes;
  return testing::decode_png(png);
}

std::string ok(const std::string& keys) { return "\x1b_G" + keys + ";OK\x1b\\"; }
std::string err(const std::string& keys, const std::string& code) {
  return "\x1b_G" + keys + ";" + code;
}

std::string zlib_compress(const std::string& data) {
  uLongf n = compressBound(data.size());
  std::string out(n, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &n,
           reinterpret_cast<const Bytef*>(data.data()), data.size());
  out.resize(n);
  return out;
}

std::string solid_png(std::uint32_t w, std::uint32_t h, std::uint32_t rgba = 0xff0000ff) {
  return testing::encode_png(w, h, [&](std::uint32_t, std::uint8_t* row) {
    for (std::uint32_t x = 0; x < w; ++x) {
      row[x * 4] = static_cast<std::uint8_t>(rgba >> 24);
      row[x * 4 + 1] = static_cast<std::uint8_t>(rgba >> 16);
      row[x * 4 + 2] = static_cast<std::uint8_t>(rgba >> 8);
      row[x * 4 + 3] = static_cast<std::uint8_t>(rgba);
    }
  });
}

class KittyGraphicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    install_png_decoder(&counting_decoder);
    decodes = 0;
  }

  // One command; the reply, if any, is what the terminal would send.
  std::string send(const std::string& keys, const std::string& data = {}) {
    std::string body = "G" + keys;
    if (!data.empty()) body += ";" + base::base64_encode(data);
    auto out = g.handle(body, screen);
    last = out;
    return out.reply;
  }

  // The same data cut into base64 chunks of `chunk` characters with m=1 on all but the
  // last; only the first carries the keys.
  std::string send_chunked(const std::string& keys, const std::string& data,
                           std::size_t chunk = 4096) {
    std::string b64 = base::base64_encode(data);
    std::string replies;
    for (std::size_t at = 0; at < b64.size() || at == 0; at += chunk) {
      bool last_chunk = at + chunk >= b64.size();
      std::string k = at == 0 ? keys + "," : std::string();
      k += last_chunk ? "m=0" : "m=1";
      auto out = g.handle("G" + k + ";" + b64.substr(at, chunk), screen);
      if (!last_chunk) {
        EXPECT_EQ(out.reply, "") << "a reply before the last chunk";
      }
      replies += out.reply;
      if (b64.empty()) break;
    }
    return replies;
  }

  std::string rgb(std::size_t pixels) { return std::string(pixels * 3, '\x40'); }

  KittyGraphics g;
  KittyScreen screen{80, 24, 10, 20, 0, 0, false};
  KittyOutcome last;
};

// ---- transmission and replies ----

TEST_F(KittyGraphicsTest, QueryActionAnswersAndStoresNothing) {
  // The document's support probe: a 1x1 RGB image in "AAAA".
  EXPECT_EQ(g.handle("Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA", screen).reply, ok("i=31"));
  EXPECT_TRUE(g.empty());
  EXPECT_EQ(g.handle("Gi=31,s=1,v=1,a=q,t=d,f=24;AA", screen).reply,
            err("i=31", "ENODATA:insufficient image data\x1b\\"));
}

TEST_F(KittyGraphicsTest, RawFormatsMustMatchTheirDeclaredSize) {
  struct Case {
    const char* name;
    std::string keys;
    std::string data;
    std::string reply;
  };
  std::string rgba_2x2 = "\x01\x02\x03\x04" "\x05\x06\x07\x08" "\x09\x0a\x0b\x0c" "\x0d\x0e\x0f\x10";
  std::vector<Case> cases = {
      // "f=24 ... the pixel data must be 3 * 10 * 20 = 600 bytes"
      {"rgb exact", "i=1,f=24,s=10,v=20", rgb(200), ok("i=1")},
      {"rgb one short", "i=2,f=24,s=10,v=20", rgb(200).substr(1),
       err("i=2", "ENODATA:insufficient image data\x1b\\")},
      {"rgb one over", "i=3,f=24,s=10,v=20", rgb(200) + "x",
       err("i=3", "EINVAL:image data larger than its size\x1b\\")},
      {"rgba exact, default format", "i=4,s=2,v=2", rgba_2x2, ok("i=4")},
      {"no size", "i=5,f=24", rgb(1), err("i=5", "EINVAL:image size not given\x1b\\")},
      {"unknown format", "i=6,f=8,s=1,v=1", "x", err("i=6", "EINVAL:unknown image format\x1b\\")},
      {"compressed rgb", "i=7,f=24,s=10,v=20,o=z", zlib_compress(rgb(200)), ok("i=7")},
      {"compressed, inflates too far", "i=8,f=24,s=10,v=20,o=z", zlib_compress(rgb(201)),
       err("i=8", "EINVAL:decompressed data is larger than expected\x1b\\")},
      {"compressed, inflates short", "i=9,f=24,s=10,v=20,o=z", zlib_compress(rgb(199)),
       err("i=9", "ENODATA:insufficient image data\x1b\\")},
      {"not zlib", "i=10,f=24,s=1,v=1,o=z", "abc", err("i=10", "EINVAL:bad compressed data\x1b\\")},
      {"unknown compression", "i=11,f=24,s=1,v=1,o=x", rgb(1),
       err("i=11", "EINVAL:unknown compression\x1b\\")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(send(c.keys, c.data), c.reply);
  }
  ASSERT_NE(g.image(4), nullptr);
  EXPECT_EQ(g.image(4)->pixels(), std::vector<std::uint8_t>(rgba_2x2.begin(), rgba_2x2.end()));
  ASSERT_NE(g.image(1), nullptr);
  EXPECT_EQ(g.image(1)->pixels().size(), 10u * 20 * 4);
  EXPECT_EQ(g.image(1)->pixels()[3], 255);  // RGB gains an opaque alpha
  EXPECT_EQ(g.image(2), nullptr);
  EXPECT_EQ(g.image(8), nullptr);
  EXPECT_EQ(g.bytes_used(), 2u * 10 * 20 * 4 + 16);  // images 1 and 7, and 4
}

TEST_F(KittyGraphicsTest, PngChunkedAndWhole) {
  EXPECT_EQ(send("i=9,f=100", solid_png(1, 1, 0x01020304)), ok("i=9"));
  ASSERT_NE(g.image(9), nullptr);
  EXPECT_EQ(g.image(9)->pixels(), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  std::string png = solid_png(40, 30, 0x11223344);
  ASSERT_GT(base::base64_encode(png).size(), 100u);
  EXPECT_EQ(send("i=1,f=100", png), ok("i=1"));
  EXPECT_EQ(send_chunked("i=2,f=100", png, 64), ok("i=2"));
  for (std::uint32_t id : {1u, 2u}) {
    const KittyImage* img = g.image(id);
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->width, 40u);
    EXPECT_EQ(img->height, 30u);
    EXPECT_EQ(img->pixels()[0], 0x11);
    EXPECT_EQ(img->pixels()[3], 0x44);
  }
  // Compressed PNG with its size in S.
  EXPECT_EQ(send("i=3,f=100,o=z,S=" + std::to_string(png.size()), zlib_compress(png)),
            ok("i=3"));
  // Chunks that were each encoded (and padded) on their own.
  std::string a = png.substr(0, 100);
  std::string b = png.substr(100);
  g.handle("Gi=4,f=100,m=1;" + base::base64_encode(a), screen);
  EXPECT_EQ(g.handle("Gm=0;" + base::base64_encode(b), screen).reply, ok("i=4"));
}

TEST_F(KittyGraphicsTest, RepliesFollowIdsNumbersAndQuiet) {
  std::string px = rgb(1);
  EXPECT_EQ(send("f=24,s=1,v=1", px), "");  // no id: no answer
  EXPECT_EQ(send("i=7,f=24,s=1,v=1,q=1", px), "");
  EXPECT_EQ(send("i=8,f=24,s=1,v=1,q=1", px.substr(1)),
            err("i=8", "ENODATA:insufficient image data\x1b\\"));
  EXPECT_EQ(send("i=9,f=24,s=1,v=1,q=2", px.substr(1)), "");
  EXPECT_EQ(send("i=1,I=2,f=24,s=1,v=1", px),
            err("i=1,I=2", "EINVAL:both an image id and an image number given\x1b\\"));
  // An image number gets a fresh id, named in the answer.
  std::string r = send("I=13,f=24,s=1,v=1", px);
  ASSERT_EQ(r.rfind("\x1b_Gi=", 0), 0u) << r;
  std::uint32_t id = std::stoul(r.substr(5));
  EXPECT_EQ(r, ok("i=" + std::to_string(id) + ",I=13"));
  ASSERT_NE(g.image(id), nullptr);
  EXPECT_EQ(g.image(id)->number, 13u);
  // A second image with the same number is another image; the newest answers to it.
  std::string r2 = send("I=13,f=24,s=1,v=1", px);
  std::uint32_t id2 = std::stoul(r2.substr(5));
  EXPECT_NE(id, id2);
  EXPECT_EQ(send("a=p,I=13"), ok("i=" + std::to_string(id2) + ",I=13"));
  EXPECT_EQ(send("a=p,i=404"), err("i=404", "ENOENT:no such image\x1b\\"));
  EXPECT_EQ(send("a=p,i=7,p=3"), ok("i=7,p=3"));
  EXPECT_EQ(send("a=x,i=7"), err("i=7", "EINVAL:unknown action\x1b\\"));
}

TEST_F(KittyGraphicsTest, MalformedControlDataIsDropped) {
  for (const char* body : {"Gi=1,s", "Gi=99999999999", "Gi=1,i=2", "Gz=-", "Ga=tt", "Gs=-1"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(g.handle(body, screen).reply, "");
  }
  // Unknown keys are skipped; negative z is fine.
  EXPECT_EQ(g.handle("Gi=1,f=24,s=1,v=1,z=-5,K=3;QEBA", screen).reply, ok("i=1"));
  EXPECT_EQ(g.handle("Gi=2,f=24,s=1,v=1;@@@@", screen).reply,
            err("i=2", "EINVAL:bad base64 data\x1b\\"));
}

// ---- limits ----

TEST_F(KittyGraphicsTest, HostileSizesAreRefusedBeforeDecoding) {
  // 1 x 20000 passes the dimension bound on one side only.
  EXPECT_EQ(send("i=1,f=100", solid_png(1, 20000)),
            err("i=1", "EINVAL:image dimensions too large\x1b\\"));
  EXPECT_EQ(send("i=2,f=32,s=1,v=20000"), err("i=2", "EINVAL:image dimensions too large\x1b\\"));
  EXPECT_EQ(send("i=3,f=32,s=4294967295,v=4294967295"),
            err("i=3", "EINVAL:image dimensions too large\x1b\\"));
  EXPECT_EQ(decodes, 0);

  // A PNG header that claims more than the quota holds is refused on the header alone.
  KittyGraphics small({.max_dimension = 10000, .quota_bytes = 64 << 20});
  static const std::string big = solid_png(10000, 5000, 0);
  auto r = small.handle("Gi=4,f=100;" + base::base64_encode(big), screen);
  EXPECT_EQ(r.reply, err("i=4", "ENOSPC:image is larger than the quota\x1b\\"));
  EXPECT_EQ(decodes, 0);
  // Declared RGB of that size too, before any payload is kept.
  EXPECT_EQ(small.handle("Gi=5,f=24,s=10000,v=5000,m=1;AAAA", screen).reply, "");
  EXPECT_EQ(small.handle("Gm=0;AAAA", screen).reply,
            err("i=5", "ENOSPC:image is larger than the quota\x1b\\"));
  EXPECT_TRUE(small.empty());

  // Within the limits the same image loads.
  EXPECT_EQ(g.handle("Gi=6,f=100;" + base::base64_encode(big), screen).reply, ok("i=6"));
  EXPECT_EQ(g.bytes_used(), 10000ull * 5000 * 4);
  EXPECT_EQ(decodes, 1);
}

TEST_F(KittyGraphicsTest, LyingSizesFail) {
  std::string png = solid_png(20, 20);
  // The header claims 20x20 but the data stops short.
  EXPECT_EQ(send("i=1,f=100", png.substr(0, png.size() / 2)),
            err("i=1", "EBADPNG:cannot decode the PNG image\x1b\\"));
  // A header patched to claim a larger image than the data holds.
  std::string lying = png;
  lying[19] = static_cast<char>(200);  // width 200, the rows are still 20 wide
  EXPECT_EQ(send("i=2,f=100", lying), err("i=2", "EBADPNG:cannot decode the PNG image\x1b\\"));
  EXPECT_EQ(send("i=3,f=100", "not a png at all"), err("i=3", "EBADPNG:not a PNG image\x1b\\"));
  // Compressed PNG whose S is smaller than what it inflates to.
  EXPECT_EQ(send("i=4,f=100,o=z,S=10", zlib_compress(png)),
            err("i=4", "EINVAL:decompressed data is larger than expected\x1b\\"));
  // Chunks past the declared raw size stop being kept at once.
  std::string reply = send_chunked("i=5,f=24,s=2,v=2", std::string(4000, 'x'), 400);
  EXPECT_EQ(reply, err("i=5", "EINVAL:image data larger than its size\x1b\\"));
  EXPECT_TRUE(g.empty());
}

TEST_F(KittyGraphicsTest, QuotaEvictsOldImagesUnplacedFirst) {
  KittyGraphics small({.max_dimension = 100, .quota_bytes = 3 * 400});
  auto put = [&](const std::string& keys) {
    return small.handle("G" + keys + ";" + base::base64_encode(rgb(100)), screen).reply;
  };
  EXPECT_EQ(put("a=T,i=1,f=24,s=10,v=10"), ok("i=1"));  // placed
  EXPECT_EQ(put("i=2,f=24,s=10,v=10"), ok("i=2"));
  EXPECT_EQ(put("i=3,f=24,s=10,v=10"), ok("i=3"));
  EXPECT_EQ(put("i=4,f=24,s=10,v=10"), ok("i=4"));
  // 2 was the oldest without a placement.
  EXPECT_NE(small.image(1), nullptr);
  EXPECT_EQ(small.image(2), nullptr);
  EXPECT_NE(small.image(3), nullptr);
  EXPECT_NE(small.image(4), nullptr);
  EXPECT_EQ(small.bytes_used(), 1200u);
  EXPECT_EQ(small.handle("Gi=5,f=24,s=20,v=20;" + base::base64_encode(rgb(400)), screen).reply,
            err("i=5", "ENOSPC:image is larger than the quota\x1b\\"));
}

// ---- media ----

class KittyMediaTest : public KittyGraphicsTest {
 protected:
  void SetUp() override {
    KittyGraphicsTest::SetUp();
    char tmpl[] = "/tmp/vexa-kitty-XXXXXX";
    dir = mkdtemp(tmpl);
    g.allow_local_media();  // a program on this machine
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string write(const std::string& name, const std::string& data) {
    std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }

  std::string dir;
};

// Every refusal of a path reads the same, so that a program cannot tell a missing file from an
// unreadable one, a device or a folder.
const std::string kRefused = "EBADF:cannot read the file\x1b\\";

TEST_F(KittyMediaTest, FileReadsOnlyRegularFiles) {
  std::string png = solid_png(3, 2);
  std::string file = write("image.png", png);
  EXPECT_EQ(send("i=1,f=100,t=f", file), ok("i=1"));
  EXPECT_TRUE(std::filesystem::exists(file));  // a plain file is never deleted

  // Part of a file: S bytes from O.
  std::string raw = write("raw", "junk" + rgb(2) + "tail");
  EXPECT_EQ(send("i=2,f=24,s=2,v=1,t=f,O=4,S=6", raw), ok("i=2"));
  EXPECT_EQ(send("i=3,f=24,s=2,v=1,t=f,O=4,S=100", raw),
            err("i=3", "ENODATA:the data is shorter than its size\x1b\\"));

  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string link_to_dev = dir + "/link";
  ASSERT_EQ(symlink("/dev/zero", link_to_dev.c_str()), 0);
  std::string link_to_file = dir + "/good-link";
  ASSERT_EQ(symlink(file.c_str(), link_to_file.c_str()), 0);
  std::string unreadable = write("unreadable", png);
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string reply;
  };
  std::vector<Case> cases = {
      {"a device", "/dev/zero", err("i=4", kRefused)},
      {"a FIFO (must not block)", fifo, err("i=4", kRefused)},
      {"a link to a device", link_to_dev, err("i=4", kRefused)},
      {"a directory", dir, err("i=4", kRefused)},
      {"a missing file", dir + "/none", err("i=4", kRefused)},
      {"/proc", "/proc/self/status", err("i=4", kRefused)},
      {"a relative name", "image.png", err("i=4", kRefused)},
      {"a link to a file is followed", link_to_file, ok("i=4")},
  };
  if (geteuid() != 0) cases.push_back({"an unreadable file", unreadable, err("i=4", kRefused)});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(send("i=4,f=100,t=f", c.path), c.reply);
  }
}

TEST_F(KittyMediaTest, TemporaryFilesAreDeletedOnlyWhenTheyLookLikeOnes) {
  std::string png = solid_png(2, 2);
  std::string temp = write("tty-graphics-protocol-abc.png", png);
  EXPECT_EQ(send("i=1,f=100,t=t", temp), ok("i=1"));
  EXPECT_FALSE(std::filesystem::exists(temp));

  // Without the marker in its name a file is read and kept.
  std::string plain = write("picture.png", png);
  EXPECT_EQ(send("i=2,f=100,t=t", plain), ok("i=2"));
  EXPECT_TRUE(std::filesystem::exists(plain));

  // With the marker but outside the temporary directories: kept.
  std::string here = std::filesystem::current_path().string() + "/tty-graphics-protocol-x.png";
  std::ofstream(here, std::ios::binary) << png;
  const test_support::ScopedEnv tmpdir("TMPDIR", nullptr);
  bool outside_tmp = !is_protocol_temp_file(here);
  EXPECT_EQ(send("i=3,f=100,t=t", here), ok("i=3"));
  if (outside_tmp) {
    EXPECT_TRUE(std::filesystem::exists(here));
  }
  // A TMPDIR of the program's choosing counts as a temporary directory (the file again: in a
  // checkout under /tmp the send above took it as a temporary file and deleted it).
  std::ofstream(here, std::ios::binary) << png;
  tmpdir.set(std::filesystem::current_path().c_str());
  EXPECT_TRUE(is_protocol_temp_file(here));
  std::filesystem::remove(here);
}

// A marker in a folder's name, "..", or a link anywhere on the way must not steer the delete
// at another file: the victim is still there afterwards.
TEST_F(KittyMediaTest, TemporaryPathsCannotSteerTheDeleteElsewhere) {
  std::string png = solid_png(2, 2);
  std::string victim = write("victim.png", png);
  std::filesystem::create_directory(dir + "/tty-graphics-protocol.d");
  std::filesystem::create_directory(dir + "/sub");
  std::string outside = dir + "-outside";
  std::filesystem::create_directory(outside);
  std::ofstream(outside + "/tty-graphics-protocol-v.png", std::ios::binary) << png;
  std::filesystem::create_directory_symlink(outside, dir + "/to-outside");
  std::filesystem::create_directory_symlink(dir, dir + "/sub/loop");
  std::string marked_link = dir + "/tty-graphics-protocol-link";
  ASSERT_EQ(symlink(victim.c_str(), marked_link.c_str()), 0);
  struct Case {
    const char* name;
    std::string path;
    std::string reply;
    std::string kept;
  };
  const std::vector<Case> cases = {
      {"marker in a folder, then ..", dir + "/tty-graphics-protocol.d/../victim.png", ok("i=1"), victim},
      {"marker in a folder, then a plain name", dir + "/tty-graphics-protocol.d/../sub/../victim.png", ok("i=1"),
       victim},
      {"a dot component", dir + "/./tty-graphics-protocol.d/../victim.png", ok("i=1"), victim},
      {"a link to a folder on the way", dir + "/to-outside/tty-graphics-protocol-v.png", ok("i=1"),
       outside + "/tty-graphics-protocol-v.png"},
      {"a marked link to the victim", marked_link, err("i=1", kRefused), victim},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(is_protocol_temp_file(c.path));
    EXPECT_EQ(send("i=1,f=100,t=t", c.path), c.reply);
    EXPECT_TRUE(std::filesystem::exists(c.kept));
  }
  EXPECT_TRUE(std::filesystem::is_symlink(marked_link));
  std::filesystem::remove_all(outside);
}

// Programs elsewhere (an SSH or container session) may not name local files or memory: every
// local medium gets one refusal, whether or not the name exists, and nothing is touched.
TEST_F(KittyMediaTest, LocalMediaRefusedUnlessAllowed) {
  KittyGraphics remote;
  std::string temp = write("tty-graphics-protocol-r.png", solid_png(2, 2));
  const std::string refused = "EPERM:file and shared memory transmission is not enabled\x1b\\";
  for (const std::string keys : {"i=1,f=100,t=f", "i=1,f=100,t=t", "i=1,f=24,s=2,v=2,t=s"}) {
    for (const std::string& name : {temp, dir + "/none", std::string("/vexa-none")}) {
      SCOPED_TRACE(keys + " " + name);
      EXPECT_EQ(remote.handle("G" + keys + ";" + base::base64_encode(name), screen).reply, err("i=1", refused));
    }
  }
  EXPECT_TRUE(std::filesystem::exists(temp));
}

TEST_F(KittyMediaTest, SharedMemoryIsReadThenUnlinked) {
  std::string name = "/vexa-kitty-test-" + std::to_string(getpid());
  std::string pixels = rgb(4);
  int fd = shm_open(name.c_str(), O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, pixels.data(), pixels.size()), static_cast<ssize_t>(pixels.size()));
  close(fd);
  EXPECT_EQ(send("i=1,f=24,s=2,v=2,t=s", name), ok("i=1"));
  fd = shm_open(name.c_str(), O_RDONLY, 0);
  if (fd >= 0) close(fd);
  EXPECT_LT(fd, 0);  // read, then unlinked
  EXPECT_EQ(send("i=2,f=24,s=2,v=2,t=s", "/../etc/passwd"),
            err("i=2", "EINVAL:bad shared memory name\x1b\\"));
}

// ---- placements ----

TEST_F(KittyGraphicsTest, PlacementMovesTheCursorAndShowsInTheViewport) {
  screen.cursor_col = 3;
  screen.cursor_row = 2;
  // 25 x 30 pixels over 10 x 20 cells: 3 columns, 2 rows.
  EXPECT_EQ(send("a=T,i=1,f=24,s=25,v=30", rgb(25 * 30)), ok("i=1"));
  EXPECT_EQ(last.cursor_right, 3u);
  EXPECT_EQ(last.cursor_down, 2u);
  EXPECT_EQ(send("a=p,i=1,C=1,p=2,X=4,Y=30,z=-3"), ok("i=1,p=2"));
  EXPECT_EQ(last.cursor_right, 0u);
  EXPECT_EQ(last.cursor_down, 0u);
  // c and r scale the image; with one of them the other keeps the aspect ratio.
  EXPECT_EQ(send("a=p,i=1,p=3,c=5,r=1,z=1073741824"), ok("i=1,p=3"));
  EXPECT_EQ(send("a=p,i=1,p=4,c=5,x=5,y=10,w=10,z=-1073741825"), ok("i=1,p=4"));
  // A 10 x 20 source shown 50 wide is 100 high: 5 rows.
  EXPECT_EQ(last.cursor_right, 5u);
  EXPECT_EQ(last.cursor_down, 5u);

  auto v = g.views(false, 0, 24, 10, 20);
  ASSERT_EQ(v.size(), 4u);
  // Drawing order: by z.
  EXPECT_EQ(v[0].z, -1073741825);
  EXPECT_EQ(v[0].layer, 0);
  EXPECT_EQ(v[0].source_x, 5u);
  EXPECT_EQ(v[0].source_y, 10u);
  EXPECT_EQ(v[0].source_width, 10u);
  EXPECT_EQ(v[0].source_height, 20u);
  EXPECT_EQ(v[0].width, 50u);
  EXPECT_EQ(v[0].height, 100u);
  EXPECT_EQ(v[1].z, -3);
  EXPECT_EQ(v[1].layer, 1);
  EXPECT_EQ(v[1].offset_x, 4u);
  EXPECT_EQ(v[1].offset_y, 19u);  // offsets stay inside the first cell
  EXPECT_EQ(v[2].z, 0);
  EXPECT_EQ(v[2].layer, 2);
  EXPECT_EQ(v[2].col, 3);
  EXPECT_EQ(v[2].row, 2);
  EXPECT_EQ(v[2].width, 25u);
  EXPECT_EQ(v[2].height, 30u);
  EXPECT_EQ(v[3].width, 50u);
  EXPECT_EQ(v[3].height, 20u);
  // The same placement id moves the placement instead of adding one.
  screen.cursor_row = 10;
  EXPECT_EQ(send("a=p,i=1,p=2"), ok("i=1,p=2"));
  EXPECT_EQ(g.placements().size(), 4u);
  // A viewport scrolled away shows nothing; one that reaches row 10 shows that placement.
  EXPECT_TRUE(g.views(false, 30, 24, 10, 20).empty());
  auto low = g.views(false, 9, 2, 10, 20);
  ASSERT_EQ(low.size(), 1u);
  EXPECT_EQ(low[0].row, 1);
  EXPECT_TRUE(g.views(true, 0, 24, 10, 20).empty());  // nothing on the alternate screen
  EXPECT_EQ(send("a=p,i=1,x=25"), err("i=1", "EINVAL:source rectangle outside the image\x1b\\"));
}

TEST_F(KittyGraphicsTest, GenerationChangesWithEveryVisibleChange) {
  std::uint64_t g0 = g.generation();
  send("i=1,f=24,s=1,v=1", rgb(1));
  std::uint64_t g1 = g.generation();
  EXPECT_NE(g0, g1);
  send("a=p,i=1");
  EXPECT_NE(g.generation(), g1);
  std::uint64_t g2 = g.generation();
  g.views(false, 0, 24, 10, 20);
  EXPECT_EQ(g.generation(), g2);  // reading changes nothing
}

// Every delete specifier, on four images: 1 at (0,0) z=0, 2 at (5,2) z=5 and again at
// (0,10) z=-1, 3 a virtual placement, 4 at (20,4) number 7 with placement id 9, and 5 on
// the alternate screen.
TEST_F(KittyGraphicsTest, DeleteSpecifiers) {
  auto setup = [&] {
    g.reset();
    auto place = [&](std::uint32_t col, std::uint32_t row, const std::string& keys) {
      screen.cursor_col = col;
      screen.cursor_row = row;
      send(keys, rgb(20 * 40));
    };
    place(0, 0, "a=T,i=1,f=24,s=20,v=40");  // 2 x 2 cells
    place(5, 2, "a=T,i=2,f=24,s=20,v=40,z=5");
    screen.cursor_col = 0;
    screen.cursor_row = 10;
    send("a=p,i=2,z=-1");
    send("a=T,i=3,U=1,c=2,r=2,f=24,s=20,v=40", rgb(20 * 40));
    place(20, 4, "a=T,I=7,p=9,f=24,s=20,v=40");
    screen.alternate = true;
    place(0, 0, "a=T,i=5,f=24,s=20,v=40");
    screen.alternate = false;
    screen.cursor_col = 5;
    screen.cursor_row = 3;  // inside image 2's first placement
  };
  auto images_left = [&] {
    std::string s;
    for (std::uint32_t id : {1u, 2u, 3u, 5u}) {
      if (g.image(id) != nullptr) s += std::to_string(id);
    }
    return s;
  };
  auto placed = [&] {
    std::string s;
    for (const auto& p : g.placements()) {
      std::uint32_t id = p.image_id > 100 ? 4 : p.image_id;
      s += std::to_string(id) + (p.is_virtual ? "v" : "") + " ";
    }
    return s;
  };
  struct Case {
    const char* keys;
    const char* placements;  // what is left
    const char* images;
  };
  std::vector<Case> cases = {
      {"a=d", "3v 5 ", "1235"},
      {"a=d,d=a", "3v 5 ", "1235"},
      {"a=d,d=A", "3v 5 ", "35"},
      {"a=d,d=i,i=2", "1 3v 4 5 ", "1235"},
      {"a=d,d=I,i=2", "1 3v 4 5 ", "135"},
      {"a=d,d=i,i=3", "1 2 2 4 5 ", "1235"},
      {"a=d,d=I,i=1", "2 2 3v 4 5 ", "235"},
      {"a=d,d=n,I=7", "1 2 2 3v 5 ", "1235"},
      {"a=d,d=N,I=7,p=9", "1 2 2 3v 5 ", "1235"},
      {"a=d,d=n,I=7,p=8", "1 2 2 3v 4 5 ", "1235"},
      {"a=d,d=c", "1 2 3v 4 5 ", "1235"},
      {"a=d,d=C", "1 2 3v 4 5 ", "1235"},  // image 2 keeps its other placement
      {"a=d,d=p,x=1,y=1", "2 2 3v 4 5 ", "1235"},
      {"a=d,d=P,x=2,y=2", "2 2 3v 4 5 ", "235"},
      {"a=d,d=q,x=6,y=3,z=5", "1 2 3v 4 5 ", "1235"},
      {"a=d,d=q,x=6,y=3,z=4", "1 2 2 3v 4 5 ", "1235"},
      {"a=d,d=x,x=1", "2 3v 4 5 ", "1235"},
      {"a=d,d=X,x=22", "1 2 2 3v 5 ", "1235"},
      {"a=d,d=y,y=11", "1 2 3v 4 5 ", "1235"},
      {"a=d,d=Y,y=3", "1 2 3v 4 5 ", "1235"},
      {"a=d,d=z,z=-1", "1 2 3v 4 5 ", "1235"},
      {"a=d,d=Z,z=5", "1 2 3v 4 5 ", "1235"},
      {"a=d,d=r,x=2,y=3", "1 4 5 ", "1235"},
      {"a=d,d=R,x=1,y=3", "4 5 ", "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    setup();
    ASSERT_EQ(placed(), "1 2 2 3v 4 5 ");
    send(c.keys);
    EXPECT_EQ(placed(), c.placements);
    EXPECT_EQ(images_left(), c.images);
  }
}

TEST_F(KittyGraphicsTest, ScreenEvents) {
  screen.cursor_row = 0;
  send("a=T,i=1,f=24,s=10,v=20", rgb(200));  // one cell at row 0
  screen.cursor_row = 5;
  send("a=p,i=1");
  // The whole main screen scrolls: row 0 goes into the history.
  g.scroll(false, 0, 23, 2, 24);
  ASSERT_EQ(g.placements().size(), 2u);
  EXPECT_EQ(g.placements()[0].row, -2);
  EXPECT_EQ(g.placements()[1].row, 3);
  auto scrolled_back = g.views(false, -2, 24, 10, 20);
  ASSERT_EQ(scrolled_back.size(), 2u);
  EXPECT_EQ(scrolled_back[0].row, 0);
  // A region that holds the second placement scrolls it; leaving the region drops it.
  g.scroll(false, 2, 10, 1, 24);
  EXPECT_EQ(g.placements()[1].row, 2);
  g.scroll(false, 2, 10, 1, 24);
  EXPECT_EQ(g.placements().size(), 1u);
  // History trimming drops what fell out of it.
  g.trim_history(5);
  EXPECT_EQ(g.placements().size(), 1u);
  g.trim_history(1);
  EXPECT_TRUE(g.placements().empty());
  EXPECT_NE(g.image(1), nullptr);  // the image stays for later placements

  // The alternate screen keeps nothing that scrolls off, and clearing takes what shows.
  screen.alternate = true;
  screen.cursor_row = 0;
  send("a=p,i=1");
  g.scroll(true, 0, 23, 1, 24);
  EXPECT_TRUE(g.placements().empty());
  send("a=p,i=1");
  screen.alternate = false;
  send("a=p,i=1");
  g.clear_screen(true, 24);
  ASSERT_EQ(g.placements().size(), 1u);
  EXPECT_FALSE(g.placements()[0].alternate);
}

// ---- animation ----

TEST_F(KittyGraphicsTest, AnimationFramesGapsAndLoops) {
  auto px = [](std::uint8_t v, std::size_t n) { return std::string(n * 4, static_cast<char>(v)); };
  EXPECT_EQ(send("i=1,s=2,v=2", px(1, 4)), ok("i=1"));
  // Frame 2: a 1x1 change at (1,1) over frame 1; frame 3 over the background, gapless;
  // frame 4 edits frame 2's copy... and gaps of 100 and 50 ms.
  EXPECT_EQ(send("a=f,i=1,x=1,y=1,s=1,v=1,c=1,z=100,X=1", px(2, 1)), ok("i=1"));
  EXPECT_EQ(send("a=f,i=1,s=2,v=2,z=-1,X=1", px(3, 4)), ok("i=1"));
  EXPECT_EQ(send("a=f,i=1,s=2,v=2,z=50,X=1", px(4, 4)), ok("i=1"));
  const KittyImage* img = g.image(1);
  ASSERT_EQ(img->frames.size(), 4u);
  EXPECT_EQ(img->frames[1].rgba[0], 1);
  EXPECT_EQ(img->frames[1].rgba[12], 2);
  EXPECT_EQ(g.bytes_used(), 4u * 16);
  EXPECT_EQ(send("a=f,i=1,x=2,s=1,v=1", px(5, 1)),
            err("i=1", "EINVAL:frame data outside the image\x1b\\"));
  EXPECT_EQ(send("a=f,i=1,r=9,s=1,v=1", px(5, 1)), err("i=1", "ENOENT:no such frame\x1b\\"));

  // Nothing animates until asked; then frames follow their gaps. The root frame's gap is
  // set with the control code.
  EXPECT_EQ(g.advance_animations(0), std::nullopt);
  EXPECT_EQ(send("a=a,i=1,r=1,z=30"), ok("i=1"));
  EXPECT_EQ(send("a=a,i=1,s=3,v=2"), ok("i=1"));  // one loop back to the start
  EXPECT_EQ(g.advance_animations(1000), 1030);
  EXPECT_EQ(img->current, 0u);
  std::uint64_t gen = img->generation;
  EXPECT_EQ(g.advance_animations(1030), 1130);
  EXPECT_EQ(img->current, 1u);
  EXPECT_NE(img->generation, gen);
  // The gapless frame 3 is skipped over.
  EXPECT_EQ(g.advance_animations(1130), 1180);
  EXPECT_EQ(img->current, 3u);
  // The end loops back once, then the animation stops on the last frame.
  EXPECT_EQ(g.advance_animations(1180), 1210);
  EXPECT_EQ(img->current, 0u);
  g.advance_animations(1210);
  g.advance_animations(1310);
  EXPECT_EQ(g.advance_animations(1360), std::nullopt);
  EXPECT_EQ(img->current, 3u);
  EXPECT_EQ(img->animation, KittyImage::Animation::stopped);

  // Loading mode waits on the last frame for more.
  EXPECT_EQ(send("a=a,i=1,c=1,s=2"), ok("i=1"));
  g.advance_animations(2000);
  g.advance_animations(2030);
  g.advance_animations(2130);
  EXPECT_EQ(g.advance_animations(2180), std::nullopt);
  EXPECT_EQ(img->current, 3u);
  EXPECT_EQ(img->animation, KittyImage::Animation::loading);
  EXPECT_EQ(send("a=f,i=1,s=2,v=2,c=1", px(6, 4)), ok("i=1"));
  EXPECT_EQ(g.advance_animations(2180), 2220);  // the new frame's default gap is 40
  EXPECT_EQ(img->current, 4u);

  // A client-driven frame change, and stopping.
  EXPECT_EQ(send("a=a,i=1,s=1,c=2"), ok("i=1"));
  EXPECT_EQ(img->current, 1u);
  EXPECT_EQ(g.advance_animations(5000), std::nullopt);
  EXPECT_EQ(send("a=a,i=1,c=9"), err("i=1", "ENOENT:no such frame\x1b\\"));
  // d=f drops all frames but the root.
  send("a=d,d=f,i=1");
  EXPECT_EQ(img->frames.size(), 1u);
  EXPECT_EQ(g.bytes_used(), 16u);
}

TEST_F(KittyGraphicsTest, ComposeFrames) {
  // A 4x4 image, red; frame 2 transparent with a green 2x2 at (2,2).
  std::string red;
  for (int i = 0; i < 16; ++i) red += std::string("\xff\x00\x00\xff", 4);
  ASSERT_EQ(send("i=1,s=4,v=4", red), ok("i=1"));
  std::string green;
  for (int i = 0; i < 4; ++i) green += std::string("\x00\xff\x00\xff", 4);
  ASSERT_EQ(send("a=f,i=1,x=2,y=2,s=2,v=2", green), ok("i=1"));
  // Copy the green square (source frame r=2 at X,Y) onto frame c=1 at x,y = (0,0).
  EXPECT_EQ(send("a=c,i=1,r=2,c=1,w=2,h=2,X=2,Y=2,x=0,y=0,C=1"), ok("i=1"));
  const auto& f1 = g.image(1)->frames[0].rgba;
  EXPECT_EQ(f1[1], 0xff);  // pixel (0,0) is green now
  EXPECT_EQ(f1[0], 0x00);
  EXPECT_EQ(f1[(3 * 4 + 3) * 4], 0xff);  // (3,3) still red
  // Blending a half-transparent frame: 50% blue over red.
  std::string blue;
  for (int i = 0; i < 16; ++i) blue += std::string("\x00\x00\xff\x80", 4);
  ASSERT_EQ(send("a=f,i=1,s=4,v=4,X=1", blue), ok("i=1"));
  EXPECT_EQ(send("a=c,i=1,r=3,c=1,w=1,h=1,X=3,Y=3,x=3,y=3"), ok("i=1"));
  const auto& blended = g.image(1)->frames[0].rgba;
  std::size_t at = (3 * 4 + 3) * 4;
  EXPECT_NEAR(blended[at], 127, 1);
  EXPECT_NEAR(blended[at + 2], 128, 1);
  EXPECT_EQ(blended[at + 3], 255);

  EXPECT_EQ(send("a=c,i=1,r=5,c=1"), err("i=1", "ENOENT:no such frame\x1b\\"));
  EXPECT_EQ(send("a=c,i=9,r=1,c=1"), err("i=9", "ENOENT:no such image\x1b\\"));
  EXPECT_EQ(send("a=c,i=1,r=2,c=1,w=3,h=3,X=2,Y=2"),
            err("i=1", "EINVAL:rectangle outside the image\x1b\\"));
  EXPECT_EQ(send("a=c,i=1,r=1,c=1,w=2,h=2,X=0,Y=0,x=1,y=1"),
            err("i=1", "EINVAL:source and destination overlap\x1b\\"));
  EXPECT_EQ(send("a=c,i=1,r=1,c=1,w=2,h=2,X=0,Y=0,x=2,y=2"), ok("i=1"));
}

}  // namespace
}  // namespace vexa::vt
