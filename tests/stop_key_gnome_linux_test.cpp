/*
 * Tests the GNOME custom shortcuts that stop a run: the helpers that edit the list of custom
 * keybinding paths and that write and read the owning process id in a shortcut's name, then
 * GnomeStopKey on GNOME's media-keys schema held in an in-memory GSettings backend. GnomeStopKey
 * takes the stop command, a function telling whether a process id still runs, and the backend;
 * constructing it clears leftovers of ended processes, InstallKeyboardHook adds two shortcuts, and
 * RemoveKeyboardHook or destruction takes them away.
 */
#include "playback/stop_key_gnome_linux.h"

#include <gio/gio.h>
#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tarvelin {
namespace {

const std::string kOurs = kGnomeStopBindingPaths[0];
const std::string kOursAlt = kGnomeStopBindingPaths[1];
// Paths standing for the user's own shortcuts, which every case must leave in place and in order.
const std::string kUsers = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
const std::string kUsersToo = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom1/";

TEST(GnomeStopKeyTest, OnlyTheProgramsOwnShortcutsComeAndGo) {
  using List = std::vector<std::string>;
  struct Case {
    List before;
    bool ours;
    List after;
  } cases[] = {
      {{}, true, {kOurs, kOursAlt}},
      {{kUsers, kUsersToo}, true, {kUsers, kUsersToo, kOurs, kOursAlt}},
      {{kUsers, kOurs, kOursAlt, kUsersToo}, true, {kUsers, kUsersToo, kOurs, kOursAlt}},  // never twice
      {{kUsers, kOurs, kUsersToo, kOursAlt}, false, {kUsers, kUsersToo}},
      {{kUsers}, false, {kUsers}},
      {{}, false, {}},
  };
  // Adding puts both of the program's paths after the user's, moving them to the end if already
  // listed so none appears twice; removing takes both out wherever they sit and keeps the rest in
  // order.
  for (const Case& c : cases) EXPECT_EQ(WithGnomeStopBindings(c.before, c.ours), c.after);
}

TEST(GnomeStopKeyTest, AShortcutsNameSaysWhichProcessAddedIt) {
  // A name built for a pid reads back as that pid; names with no digits, an unclosed parenthesis,
  // trailing characters or a minus sign give no owner.
  EXPECT_EQ(GnomeStopBindingOwner(GnomeStopBindingName(4242)), 4242);
  for (const char* name : {"", "Terminal", "Tarvelin: stop the run (process )", "Tarvelin: stop the run (process 12",
                           "Tarvelin: stop the run (process 12x)", "Tarvelin: stop the run (process -3)"}) {
    EXPECT_FALSE(GnomeStopBindingOwner(name).has_value()) << name;
  }
}

// GNOME's media-keys settings in memory, never the user's.
class GnomeStopKeySettingsTest : public ::testing::Test {
 protected:
  // The schemas come from the installed defaults, looked up recursively, and the test fails here
  // without them; all reads and writes go to the memory backend, so the user's real settings are
  // untouched.
  void SetUp() override {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    schema = source ? g_settings_schema_source_lookup(source, "org.gnome.settings-daemon.plugins.media-keys", TRUE)
                    : nullptr;
    bindingSchema = source ? g_settings_schema_source_lookup(
                                 source, "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding", TRUE)
                           : nullptr;
    ASSERT_NE(schema, nullptr) << "GNOME's media-keys settings (gnome-settings-daemon-common) are not installed";
    ASSERT_NE(bindingSchema, nullptr);
    backend = g_memory_settings_backend_new();
    keys = g_settings_new_full(schema, backend, nullptr);
  }
  void TearDown() override {
    if (keys) g_object_unref(keys);
    if (backend) g_object_unref(backend);
    if (schema) g_settings_schema_unref(schema);
    if (bindingSchema) g_settings_schema_unref(bindingSchema);
  }
  std::vector<std::string> List() {
    std::vector<std::string> list;
    gchar** values = g_settings_get_strv(keys, "custom-keybindings");
    // The array ends with a null pointer and is freed as a whole by g_strfreev.
    for (gchar** v = values; *v; ++v) list.emplace_back(*v);
    g_strfreev(values);
    return list;
  }
  void SetList(const std::vector<const char*>& paths) {
    std::vector<const gchar*> values(paths.begin(), paths.end());
    // g_settings_set_strv needs a null-terminated array, so the terminator follows the copied
    // paths.
    values.push_back(nullptr);
    g_settings_set_strv(keys, "custom-keybindings", values.data());
  }
  std::string Get(const std::string& path, const char* key) {
    // A custom keybinding is a relocatable schema, so each read or write makes a settings object
    // at the path on the same backend and releases it after.
    GSettings* binding = g_settings_new_full(bindingSchema, backend, path.c_str());
    gchar* value = g_settings_get_string(binding, key);
    std::string text = value;
    g_free(value);
    g_object_unref(binding);
    return text;
  }
  void Set(const std::string& path, const char* key, const char* value) {
    GSettings* binding = g_settings_new_full(bindingSchema, backend, path.c_str());
    g_settings_set_string(binding, key, value);
    g_object_unref(binding);
  }

  GSettingsSchema* schema = nullptr;
  GSettingsSchema* bindingSchema = nullptr;
  GSettingsBackend* backend = nullptr;
  GSettings* keys = nullptr;
};

TEST_F(GnomeStopKeySettingsTest, ARunAddsCtrlSAndCtrlAltSRunningTheStopCommandAndTheirEndLeavesTheUsersAsTheyWere) {
  SetList({kUsers.c_str()});
  Set(kUsers, "binding", "<Control>s");  // the user's own, on the same key
  Set(kUsers, "command", "gedit");
  // Constructing alone must not change the list, as the next lines check.
  GnomeStopKey key("'/opt/tarvelin/bin/tarvelin' --stop", [](long) { return false; }, backend);
  ASSERT_TRUE(key.Available());
  EXPECT_EQ(List(), std::vector<std::string>{kUsers});

  key.InstallKeyboardHook();
  EXPECT_TRUE(key.Installed());
  EXPECT_EQ(List(), (std::vector<std::string>{kUsers, kOurs, kOursAlt}));
  EXPECT_EQ(Get(kOurs, "binding"), "<Control>s");
  EXPECT_EQ(Get(kOursAlt, "binding"), "<Control><Alt>s");
  // Both shortcuts run the given command and carry this process's id in their name, which lets a
  // later start tell whose they are.
  for (const std::string& path : {kOurs, kOursAlt}) {
    EXPECT_EQ(Get(path, "command"), "'/opt/tarvelin/bin/tarvelin' --stop");
    EXPECT_EQ(GnomeStopBindingOwner(Get(path, "name")), static_cast<long>(getpid()));
  }
  // A second install finds both already listed and adds nothing, leaving three entries.
  key.InstallKeyboardHook();  // once only
  EXPECT_EQ(List().size(), 3u);

  key.RemoveKeyboardHook();
  EXPECT_FALSE(key.Installed());
  EXPECT_EQ(List(), std::vector<std::string>{kUsers});
  // After removal the program's entries read back an empty command, while the user's binding on
  // the same Ctrl+S key keeps its values.
  for (const std::string& path : {kOurs, kOursAlt}) EXPECT_EQ(Get(path, "command"), "") << path;
  EXPECT_EQ(Get(kUsers, "binding"), "<Control>s");
  EXPECT_EQ(Get(kUsers, "command"), "gedit");
  key.RemoveKeyboardHook();  // nothing installed: nothing happens
  EXPECT_EQ(List(), std::vector<std::string>{kUsers});
}

TEST_F(GnomeStopKeySettingsTest, ShortcutsLeftByAProgramThatEndedGoAtStartThoseOfOneThatRunsStay) {
  struct Case {
    const char* name;
    bool ownerRuns;
    bool stay;
  } cases[] = {
      {"Tarvelin: stop the run (process 999999)", false, false},
      {"Tarvelin: stop the run (process 999999)", true, true},
      {"", true, false},  // no owner named
  };
  for (const Case& c : cases) {
    SetList({kUsers.c_str(), kOurs.c_str(), kOursAlt.c_str()});
    Set(kOurs, "name", c.name);
    Set(kOurs, "command", "'/usr/bin/tarvelin' --stop");
    // Only pid 999999 can count as running, and only in the case that says so; the lambda reads
    // the current case by reference.
    GnomeStopKey key("tarvelin --stop", [&](long pid) { return pid == 999999 && c.ownerRuns; }, backend);
    ASSERT_TRUE(key.Available());
    // A leftover stays only when its name gives an owner and that owner runs; an empty name gives
    // no owner, so it goes whatever the callback would say.
    EXPECT_EQ(List(), c.stay ? (std::vector<std::string>{kUsers, kOurs, kOursAlt}) : std::vector<std::string>{kUsers})
        << c.name << " " << c.ownerRuns;
    EXPECT_EQ(Get(kOurs, "command"), c.stay ? "'/usr/bin/tarvelin' --stop" : "");
  }
}

TEST_F(GnomeStopKeySettingsTest, EndingTheProgramDuringARunTakesTheShortcutsAway) {
  SetList({kUsers.c_str()});
  {
    GnomeStopKey key("tarvelin --stop", [](long) { return false; }, backend);
    key.InstallKeyboardHook();
    EXPECT_EQ(List().size(), 3u);
  }
  // Leaving the scope destroys the key, and its destructor removes the shortcuts it added.
  EXPECT_EQ(List(), std::vector<std::string>{kUsers});
}

}  // namespace
}  // namespace tarvelin
