#pragma once

#include <QCheckBox>
#include <QImage>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/settings_store.h"
#include "splash/splash_layout.h"

namespace tarvelin {

inline constexpr double kSplashSeconds = 4.0;

// Waits the given seconds while handling the program's events.
using SplashWait = std::function<void(double seconds)>;

// folder + "/" + the first ordinary file (no folder, nothing hidden) that the
// folder's listing yields, in the file system's own order; empty when none.
std::string FindSplashPicture(const std::string& folder);

// The splash window: the start-up picture with its "Hide this at next
// startup" box. Created on first use, only hidden after its wait.
class Splash : public QWidget {
 public:
  Splash(SettingsStore& settings, SplashWait wait, NumberFormat format = {});

  // Shows the first picture found in the folders' "Splash" folders, tried in
  // order, for four seconds, unless "ShowAgain" turns it off or there is no
  // picture.
  void ShowFrom(const std::vector<std::string>& folders);

  QCheckBox* Check1() const { return check1_; }
  const SplashLayout& Layout() const { return layout_; }
  // True while a picture is shown.
  bool HasPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int Px(int twips) const;
  void LayOut();

  SettingsStore& settings_;
  SplashWait wait_;
  NumberFormat format_;
  QCheckBox* check1_;
  QImage picture_;
  SplashLayout layout_ = LayOutSplash(0, 0);
};

}  // namespace tarvelin
