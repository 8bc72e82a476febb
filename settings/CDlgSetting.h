#pragma once
// The settings panel: a small box over the movie area with two pages chosen by tabs, Player (play mode, skip
// step, resume) and Caption (subtitle sync, size, colour). Each row steps its value with a left and a right
// arrow, at once in g_settings; the Parts that use a value read it the next time they need it.

#include "app/Version.h"
#include "toolkit/CEkEasyButton.h"
#include "toolkit/CEkEasyText.h"
#include "toolkit/CEkFrameWnd.h"

class AppSettings;

class CDlgSetting : public CEkFrame<CDlgSetting> {
 public:
  // The rows in page order: three on the Player page, three on the Caption page.
  enum RowId { kPlayMode, kSkip, kContinue, kSync, kFontSize, kFontColor, kRowCount };
  static constexpr int kRowsPerPage = 3;
  static constexpr int kPageCount = 3;  // Player, Caption and a third page that is never shown

  // Box and widget places (box coordinates). The Close button sits in the tab row and the version text
  // below the pages, both inside the 340 x 320 box, so that on a 347-pixel-high panel both are in sight.
  static constexpr int kBoxWidth = 340;
  static constexpr int kBoxHeight = 320;
  static constexpr RECT kVersionRect = {176, 288, 176 + 120, 288 + 26};
  static constexpr RECT kCloseRect = {239, 74, 239 + 80, 74 + 30};
  static constexpr int kPageTop = 109;
  static constexpr int kPageHeight = 175;

  const WCHAR* FrameClassName() const override { return u"DlgSetting"; }

  // Sets every value text again from g_settings and repaints both pages, when the panel has its widgets.
  void Refresh();
  // One arrow press: direction -1 is the left arrow, +1 the right one.
  static void StepSetting(AppSettings& settings, int row, int direction);
  // The text a row shows for the record's current value (a buffer of the record for the numeric rows).
  static const WCHAR* ValueText(AppSettings& settings, int row);
  // Values are read from the settings file unchecked; the panel brings them into the range its rows step
  // through, so that the value it shows is the value the player uses.
  static void BringIntoRange(AppSettings& settings);

  LRESULT OnKeyDown(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnKeyUp(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override;

  // The widgets of one row, owned by their page.
  struct Row {
    CEkEasyText* pLabel = nullptr;
    CEkEasyButton* pLeft = nullptr;
    CEkEasyText* pValue = nullptr;
    CEkEasyButton* pRight = nullptr;
  };

  // Widgets; none owns anything (the tree does). Null outside Build..Clear.
  CEkEasyIcon* m_pBox = nullptr;           // the root: the titled frame bitmap
  CEkEasyText* m_pVersion = nullptr;
  CEkEasyIcon* m_pPageHolder = nullptr;    // holds the two tabs, which behave as a radio group
  CEkEasyButton* m_pPlayerTab = nullptr;
  CEkEasyButton* m_pCaptionTab = nullptr;
  CEkEasyText* m_pPages[kPageCount] = {};  // Player, Caption, third
  CEkEasyButton* m_pClose = nullptr;
  Row m_rows[kRowCount];

 protected:
  void Build(HWND hWnd) override;
  void Clear() override;
  void Layout(int width, int height) override;
  void OnClick(HWND hWnd, UINT message, int x, int y) override;
  BOOL FillsBlack() const override { return TRUE; }

 private:
  void ShowPage(HWND hWnd, int page);
  void Close();
  void SetValueTexts();
};

inline CDlgSetting*& g_settingPanel = CDlgSetting::s_pThis;

// Called whenever playback starts, fails to start or stops: the panel shows the settings record again.
void RefreshSettingsPanel();
