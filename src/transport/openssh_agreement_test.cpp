// The configuration reader against ssh itself: for a table of configurations, the user, host
// name, port, identity files, keepalive settings and jump chain it resolves must be what
// `ssh -G` prints.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "transport/openssh_config.h"
#include "transport/server_catalog.h"
#include "transport/target_resolution.h"
#include "base/testing/temp_dir.h"

namespace vexa::transport {
namespace {

using Fields = std::map<std::string, std::vector<std::string>>;

// Resolves the same configurations twice, once with this program's reader and once with the
// installed ssh, and compares the results. Each table row is written to a temporary folder and
// read once; every alias is then evaluated and set against the lines of `ssh -G`, parsed into a
// map from key to values. Where an alias has jump hosts, the resolved chain is walked and each
// named hop is compared with its own ssh run. A separate test goes the other way, saving a server
// through the catalog and asking ssh what it sees. The commands run through a shell, so paths,
// aliases and user names are quoted first.
std::string shell_quote(std::string_view text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// `ssh -G` for the alias: every "key value" line it prints.
Fields ssh_g(const std::filesystem::path& config, std::string_view alias, std::string_view extra = "") {
  // `extra` goes into the command unquoted so that it can hold several options; the caller quotes
  // the values in it. With -F, ssh also leaves the system-wide configuration out, so only the
  // test's file counts.
  const std::string command = "ssh -G -F " + shell_quote(config.string()) + " " + std::string(extra) +
                              " " + shell_quote(alias) + " 2>/dev/null";
  Fields fields;
  FILE* pipe = ::popen(command.c_str(), "r");
  // An empty map also stands for a command that could not be started; the tests check for it
  // before they look up keys.
  if (pipe == nullptr) return fields;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    const std::size_t space = text.find(' ');
    if (space == std::string::npos) continue;
    // Only the first space separates, so a value such as "/x/key with space" stays whole. A key
    // printed several times, as identityfile is, keeps its values in printed order.
    fields[text.substr(0, space)].push_back(text.substr(space + 1));
  }
  ::pclose(pipe);
  return fields;
}

// Takes the name from the password database by user id, not from the environment; it is empty if
// the id has no entry.
std::string local_user() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry != nullptr ? entry->pw_name : "";
}

// The tokens ssh_config(5) gives IdentityFile, filled in from what ssh printed.
std::string expand_like_ssh(std::string_view raw, const Fields& ssh, std::string_view alias,
                            const std::filesystem::path& home) {
  std::string text(raw);
  // The tilde goes first and the tokens are then replaced over the whole result, the same order as
  // in the reader.
  if (text.starts_with("~/")) text = (home / text.substr(2)).string();
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A "%" at the very end has no letter after it and is copied as it is.
    if (text[i] != '%' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case '%': out += '%'; break;
      case 'd': out += home.string(); break;
      // Host name, user and port come from ssh's output, so the expected path does not depend on
      // the reader under test.
      case 'h': out += ssh.at("hostname").front(); break;
      case 'r': out += ssh.at("user").front(); break;
      case 'p': out += ssh.at("port").front(); break;
      case 'n': out += alias; break;
      case 'u': out += local_user(); break;
      // An unknown token keeps both its characters.
      default: out += '%', out += text[i];
    }
  }
  return out;
}

// One row of the table: a configuration, the files it includes, and the aliases to look up in it.
struct Case {
  std::string name;
  std::string config;  // "@DIR@" stands for the test folder
  // Keyed by path relative to the test folder; "@DIR@" is filled in here as well.
  std::map<std::string, std::string> extra_files;
  std::vector<std::string> aliases;
};

std::string fill(std::string text, const std::filesystem::path& dir) {
  // Searches from the start after each replacement, so the folder's own path must not contain the
  // marker or the loop would not end.
  for (std::size_t at; (at = text.find("@DIR@")) != std::string::npos;) text.replace(at, 5, dir.string());
  return text;
}

// Compared as a whole, order included, to tell that a configuration named no identity file. The
// list has to match what the installed ssh prints; with any other list the test would expect those
// paths from the reader, which has none.
const std::vector<std::string> kSshDefaultIdentities = {
    "~/.ssh/id_rsa",     "~/.ssh/id_ecdsa", "~/.ssh/id_ecdsa_sk", "~/.ssh/id_ed25519",
    "~/.ssh/id_ed25519_sk", "~/.ssh/id_xmss", "~/.ssh/id_dsa"};

// The aliases are chosen to hit and to miss the blocks of their row. In the wildcard row,
// "db.corp" is refused by "!db.corp", takes port 3306 from "db?corp" and its user from "Host *".
// In the keepalive row, "units" also matches "u*", but its own values came first: 1m30s is 90
// seconds, with a count of 2. "unset" matches "u*" too and gets 5 and 7, while "hours" sets no
// count and falls back to 3.
const Case kCases[] = {
    {"two aliases, first value wins",
     "Host a b\n  HostName Shared.Example\n  User first\n  User second\n  Port=2201\n  Port 2202\n",
     {},
     {"a", "b", "c"}},
    {"wildcards and negation",
     "Host *.corp !db.corp\n  User corpuser\nHost db?corp\n  Port 3306\nHost *\n  Port +2022\n"
     "  User fallback\n",
     {},
     {"web.corp", "db.corp", "dbxcorp", "plain"}},
    {"letter case of Host patterns",
     "Host Mixed\n  Port 9\n  HostName Up.%h.Example\nHost lower\n  Port 10\n",
     {},
     {"Mixed", "mixed", "LOWER"}},
    {"quotes, equals signs and trailing comments",
     "Host q\n  HostName \"quoted.example\"\n  User=\"user name\"\n  Port 2200 # the office\n"
     "  IdentityFile \"@DIR@/key with space\"\n",
     {},
     {"q"}},
    {"match blocks",
     "Match originalhost m1\n  User muser\nMatch host *.example.org\n  Port 2200\n"
     "Host m2\n  HostName m2.example.org\nMatch host m2.example.org\n  Port 2300\n"
     "Match !originalhost m* localuser " +
         local_user() +
         "\n  User notm\n"
         "Match user muser\n  HostName via-user.example\nMatch all\n  Port 2400\n",
     {},
     {"m1", "m2", "other"}},
    {"a final pass",
     "Match final host final.example.com\n  User finaluser\nHost fin\n  HostName "
     "final.example.com\n"
     "Host final.example.com\n  Port 4444\n",
     {},
     {"fin", "final.example.com", "elsewhere"}},
    {"include files",
     "Host inc*\n  Include @DIR@/inc/*.conf\nHost nomatch\n  Include @DIR@/never.conf\n"
     "Host *\n  User outer\n",
     {{"inc/a.conf", "Port 1111\nHost inc2\n  HostName two.example\n"},
      {"inc/b.conf", "HostName from-b.example\nUser incuser\n"},
      {"never.conf", "Host *\n  Port 9999\n"}},
     {"inc1", "inc2", "nomatch", "none"}},
    {"identity files with tokens",
     "Host id\n  HostName Id.Example\n  User keyuser\n  Port 2222\n"
     "  IdentityFile %d/.ssh/%h_%r_%p\n  IdentityFile ~/keys/%n-%u\n  IdentityFile @DIR@/100%%\n"
     "  IdentityFile %d/.ssh/%h_%r_%p\n",
     {},
     {"id"}},
    {"jump chains",
     "Host target\n  ProxyJump u1@j1:2201,j2\nHost j1\n  HostName j1.example\n  User ju\n"
     "Host j2\n  Port 2202\n  ProxyJump j3\nHost j3\n  HostName 10.0.0.3\nHost nojump\n  ProxyJump "
     "none\n",
     {},
     {"target", "j2", "nojump"}},
    {"keepalives",
     "Host units\n  ServerAliveInterval 1m30s\n  ServerAliveCountMax 2\nHost off\n  "
     "ServerAliveInterval 0\n"
     "  ServerAliveCountMax 0\nHost u*\n  ServerAliveInterval 5\n  ServerAliveCountMax +07\n"
     "Host hours\n  ServerAliveInterval=2H\n",
     {},
     {"units", "off", "uncle", "hours", "unset"}},
};

class SshAgreement : public testing::TestWithParam<Case> {};

TEST_P(SshAgreement, ResolvesWhatSshResolves) {
  const Case& c = GetParam();
  vexa::test_support::TempDir dir;
  const auto ssh_dir = dir.path() / ".ssh";
  // The reader takes the parent of .ssh as the home folder, so "~" and "%d" mean the test folder
  // there. ssh knows nothing of that home, which is why its identity files are expanded here with
  // the test folder.
  const auto config = dir.write(".ssh/config", fill(c.config, dir.path()));
  for (const auto& [name, content] : c.extra_files) dir.write(name, fill(content, dir.path()));
  // The local user is the default because ssh falls back to it where no User line applies.
  const ConfigContext context = read_openssh_config(ssh_dir, local_user());

  for (const std::string& alias : c.aliases) {
    SCOPED_TRACE("alias " + alias);
    const Fields ssh = ssh_g(config, alias);
    ASSERT_FALSE(ssh.empty()) << "ssh -G printed nothing";
    const HostConfig ours = apply_config_block(context, alias);
    EXPECT_EQ(ours.user, ssh.at("user").front());
    EXPECT_EQ(ours.hostname, ssh.at("hostname").front());
    EXPECT_EQ(std::to_string(ours.port), ssh.at("port").front());
    // ssh's own defaults where the configuration says nothing: no keepalives, a count of 3.
    EXPECT_EQ(std::to_string(ours.server_alive_interval.value_or(std::chrono::seconds(0)).count()),
              ssh.at("serveraliveinterval").front());
    EXPECT_EQ(std::to_string(ours.server_alive_count_max.value_or(3)),
              ssh.at("serveralivecountmax").front());

    const auto& ssh_files = ssh.at("identityfile");
    if (ssh_files == kSshDefaultIdentities) {
      // No IdentityFile: the defaults are chosen by target resolution instead.
      EXPECT_TRUE(ours.identity_files.empty());
    } else {
      std::vector<std::string> expected;
      for (const auto& raw : ssh_files) {
        const std::string path = expand_like_ssh(raw, ssh, alias, dir.path());
        // The reader keeps the first of equal paths, so the expectation does too. The token row
        // names one path twice among four lines, which leaves three.
        if (std::find(expected.begin(), expected.end(), path) == expected.end()) expected.push_back(path);
      }
      EXPECT_EQ(ours.identity_files, expected);
    }

    std::string joined;
    for (const auto& hop : ours.proxy_jump) joined += (joined.empty() ? "" : ",") + hop;
    const auto jump = ssh.find("proxyjump");
    // ssh prints no proxyjump line when there is no jump, and the reader turns "none" into an
    // empty list; both compare as empty text.
    EXPECT_EQ(joined, jump == ssh.end() ? "" : jump->second.front());

    // Each hop of the chain as ssh would reach it: `ssh -G [-l user] [-p port] host`.
    if (ours.proxy_jump.empty()) continue;
    SecretCache secrets;
    auto target = resolve_ssh_target(secrets, context, ours, nullptr, 0);
    ASSERT_TRUE(target) << target.error();
    std::vector<const ssh_client::SshTarget*> chain;
    // Starts at the hop next to the target and moves outwards, the reverse of the order in which
    // ProxyJump names them.
    for (auto* hop = target->jump.get(); hop != nullptr; hop = hop->jump.get()) chain.push_back(hop);
    // The chain may be longer than the list; hops beyond the named ones are not compared.
    ASSERT_GE(chain.size(), ours.proxy_jump.size());
    // The nearest hop is the last one named; the first one named is reached first.
    for (std::size_t i = 0; i < ours.proxy_jump.size(); ++i) {
      // For "u1@j1:2201,j2", i = 0 picks j2 and i = 1 picks j1.
      const auto parsed = parse_jump_hop(ours.proxy_jump[ours.proxy_jump.size() - 1 - i]);
      ASSERT_TRUE(parsed);
      std::string options;
      // Options on the command line win over the file, as a user or port written in the hop must:
      // j1 is expected with u1 and 2201, although its block says "User ju".
      if (parsed->user) options += "-l " + shell_quote(*parsed->user) + " ";
      if (parsed->port) options += "-p " + *parsed->port + " ";
      const Fields hop_ssh = ssh_g(config, parsed->host, options);
      SCOPED_TRACE("hop " + parsed->host);
      EXPECT_EQ(chain[i]->user, hop_ssh.at("user").front());
      EXPECT_EQ(chain[i]->host, hop_ssh.at("hostname").front());
      EXPECT_EQ(std::to_string(chain[i]->port), hop_ssh.at("port").front());
    }
  }
}

// The servers this program saves, as ssh reads them through the Include it adds: the user's own
// settings (CRLF lines, no final newline) stay in force for their hosts, and the saved ones win
// for theirs.
TEST(SshAgreementSaved, SshSeesTheSavedServers) {
  vexa::test_support::TempDir dir;
  const auto config = dir.write(".ssh/config", "Host gate\r\n  HostName g.test\r\n  Port 2200\r\nHost *\r\n  User fallback");
  OpenSshConfigCatalog catalog(dir.path() / ".ssh", "me", std::make_shared<SecretCache>());
  ServerProfile web;
  web.name = "web";
  web.host = "w.test";
  web.user = "ann";
  web.port = 2222;
  web.sign_in = SignInChoice::Key;
  // A space would end an unquoted value and "%" starts a token, so this path comes back unchanged
  // only if both were written in a form ssh undoes.
  web.key_path = dir.path().string() + "/my key%";
  // The jump is stored as a server id, while ssh has to find the alias "gate" in the file.
  web.jump_server = ssh_client::server_id_of("gate");
  ASSERT_TRUE(catalog.save_server(std::move(web)));

  const Fields saved = ssh_g(config, "web");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(saved.at("hostname").front(), "w.test");
  EXPECT_EQ(saved.at("port").front(), "2222");
  EXPECT_EQ(saved.at("user").front(), "ann");
  // ssh -G prints IdentityFile before its %-expansion.
  EXPECT_EQ(expand_like_ssh(saved.at("identityfile").front(), saved, "web", dir.path()),
            dir.path().string() + "/my key%");
  EXPECT_EQ(saved.at("proxyjump").front(), "gate");
  EXPECT_EQ(saved.at("preferredauthentications").front(), "publickey");
  // The host name and port stand on CRLF lines and the user on the unterminated last line, so
  // damage to either by the save would show here.
  const Fields gate = ssh_g(config, "gate");
  EXPECT_EQ(gate.at("hostname").front(), "g.test");
  EXPECT_EQ(gate.at("port").front(), "2200");
  EXPECT_EQ(gate.at("user").front(), "fallback");
}

INSTANTIATE_TEST_SUITE_P(Configurations, SshAgreement, testing::ValuesIn(kCases),
                         [](const auto& info) {
                           std::string name;
                           // Test names may hold only letters, digits and underscores: "a final
                           // pass" becomes "a_final_pass". Names in the table must still differ
                           // after this. The cast is needed because isalnum() is undefined for
                           // negative values.
                           for (const char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

}  // namespace
}  // namespace vexa::transport
