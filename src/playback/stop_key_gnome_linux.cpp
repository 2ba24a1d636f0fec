#include "playback/stop_key_gnome_linux.h"

#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <utility>

namespace tarvelin {
namespace {

constexpr char kMediaKeysSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char kBindingSchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char kListKey[] = "custom-keybindings";
constexpr std::string_view kNamePrefix = "Tarvelin: stop the run (process ";

std::string ExecutableOf(const std::string& proc) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(proc.c_str(), buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  std::string path(buffer, static_cast<std::size_t>(n));
  // A program replaced on disk while it runs.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

// A process of this same program: a killed program's number may have gone
// to another one since.
bool SameProgramRuns(long pid) {
  if (pid <= 0 || pid > INT_MAX) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  const std::string mine = ExecutableOf("/proc/self/exe");
  return !mine.empty() && ExecutableOf("/proc/" + std::to_string(pid) + "/exe") == mine;
}

GSettingsSchema* LookUp(const char* id) {
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  return source ? g_settings_schema_source_lookup(source, id, TRUE) : nullptr;
}

std::vector<std::string> ReadList(GSettings* keys) {
  std::vector<std::string> list;
  gchar** values = g_settings_get_strv(keys, kListKey);
  for (gchar** v = values; v && *v; ++v) list.emplace_back(*v);
  g_strfreev(values);
  return list;
}

void WriteList(GSettings* keys, const std::vector<std::string>& list) {
  std::vector<const gchar*> values;
  for (const std::string& path : list) values.push_back(path.c_str());
  values.push_back(nullptr);
  g_settings_set_strv(keys, kListKey, values.data());
}

bool IsOurs(const std::string& path) {
  return std::find(std::begin(kGnomeStopBindingPaths), std::end(kGnomeStopBindingPaths), path) !=
         std::end(kGnomeStopBindingPaths);
}

}  // namespace

std::vector<std::string> WithGnomeStopBindings(std::vector<std::string> list, bool ours) {
  list.erase(std::remove_if(list.begin(), list.end(), IsOurs), list.end());
  if (ours) list.insert(list.end(), std::begin(kGnomeStopBindingPaths), std::end(kGnomeStopBindingPaths));
  return list;
}

std::string GnomeStopBindingName(long pid) { return std::string(kNamePrefix) + std::to_string(pid) + ")"; }

std::optional<long> GnomeStopBindingOwner(std::string_view name) {
  if (name.substr(0, kNamePrefix.size()) != kNamePrefix || name.size() < kNamePrefix.size() + 2 || name.back() != ')') {
    return std::nullopt;
  }
  const std::string_view digits = name.substr(kNamePrefix.size(), name.size() - kNamePrefix.size() - 1);
  long pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

bool GnomeMediaKeysRunning() {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;
  GVariant* reply =
      g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", g_variant_new("(s)", "org.gnome.SettingsDaemon.MediaKeys"),
                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 3000, nullptr, nullptr);
  gboolean running = FALSE;
  if (reply) {
    g_variant_get(reply, "(b)", &running);
    g_variant_unref(reply);
  }
  g_object_unref(bus);
  return running;
}

GnomeStopKey::GnomeStopKey(std::string command, std::function<bool(long pid)> ownerRuns, GSettingsBackend* backend)
    : command_(std::move(command)) {
  GSettingsSchema* keysSchema = LookUp(kMediaKeysSchema);
  GSettingsSchema* bindingSchema = LookUp(kBindingSchema);
  if (keysSchema && bindingSchema) {
    keys_ = g_settings_new_full(keysSchema, backend, nullptr);
    for (const char* path : kGnomeStopBindingPaths) {
      bindings_.push_back(g_settings_new_full(bindingSchema, backend, path));
    }
  }
  if (keysSchema) g_settings_schema_unref(keysSchema);
  if (bindingSchema) g_settings_schema_unref(bindingSchema);
  if (!keys_) return;

  // Shortcuts of a program that ended without taking them away (killed
  // during a run) are taken away now; those of one still running are its.
  gchar* name = g_settings_get_string(bindings_.front(), "name");
  const std::optional<long> owner = GnomeStopBindingOwner(name);
  g_free(name);
  const bool ownerStillRuns =
      owner && *owner != static_cast<long>(getpid()) && (ownerRuns ? ownerRuns(*owner) : SameProgramRuns(*owner));
  if (!ownerStillRuns) TakeOursAway();
}

GnomeStopKey::~GnomeStopKey() {
  RemoveKeyboardHook();
  for (GSettings* binding : bindings_) g_object_unref(binding);
  if (keys_) g_object_unref(keys_);
}

void GnomeStopKey::TakeOursAway() {
  const std::vector<std::string> list = ReadList(keys_);
  const std::vector<std::string> without = WithGnomeStopBindings(list, false);
  // Out of the list first: the daemon lets go of the keys before their
  // settings go.
  if (without != list) WriteList(keys_, without);
  for (GSettings* binding : bindings_) {
    for (const char* key : {"name", "command", "binding"}) g_settings_reset(binding, key);
  }
  g_settings_sync();
}

void GnomeStopKey::InstallKeyboardHook() {
  if (!keys_ || installed_) return;
  const std::string name = GnomeStopBindingName(static_cast<long>(getpid()));
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    g_settings_set_string(bindings_[i], "name", name.c_str());
    g_settings_set_string(bindings_[i], "command", command_.c_str());
    g_settings_set_string(bindings_[i], "binding", kGnomeStopAccelerators[i]);
  }
  // The settings before the list: the daemon reads them when the list names
  // them.
  WriteList(keys_, WithGnomeStopBindings(ReadList(keys_), true));
  g_settings_sync();
  installed_ = true;
}

void GnomeStopKey::RemoveKeyboardHook() {
  if (!installed_) return;
  TakeOursAway();
  installed_ = false;
}

}  // namespace tarvelin
