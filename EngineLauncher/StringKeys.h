#pragma once

// The keys of the launcher's UI-string table. Each is looked up with the language suffix first
// (LauncherStrings::Get). The launcher's own sources bring them into scope with
// `using namespace StringKeys;`; other code names them in full.
//
//   label->SetText(strings.Get(StringKeys::KEY_QUITGAME));

namespace StringKeys {

inline constexpr char KEY_APP[] = "App";
inline constexpr char KEY_YES[] = "Yes";
inline constexpr char KEY_QUIT[] = "Quit";
inline constexpr char KEY_NO[] = "No";
inline constexpr char KEY_NO_UPDATE[] = "NoUpdate";
inline constexpr char KEY_TIP[] = "Tip";
inline constexpr char KEY_ORIGINTIP[] = "OriginTip";
inline constexpr char KEY_ORIGINUPDATE[] = "OriginUpdate";
inline constexpr char KEY_REFRESH[] = "Refresh";
inline constexpr char KEY_QUITGAME[] = "QuitGame";
inline constexpr char KEY_LOADCONFFAIL[] = "LoadConfFail";
inline constexpr char KEY_LOADRESFAIL[] = "LoadResFail";
inline constexpr char KEY_MAINTAIN_TIMEDAY[] = "MaintainTimeDay";
inline constexpr char KEY_MAINTAIN_TIMEHOUR[] = "MaintainTimeHour";
inline constexpr char KEY_MAINTAIN_TIMEMINUTE[] = "MaintainTimeMinute";
inline constexpr char KEY_MAINTAIN_TIMESECOND[] = "MaintainTimeSecond";
inline constexpr char KEY_BIGVERSIONUPDATE[] = "BigVersionUpdate";
inline constexpr char KEY_BIGVERSIONUPDATECOMMON[] = "BigVersionUpdateCommon";
inline constexpr char KEY_BIGVERSIONUPDATEWX[] = "BigVersionUpdateWX";
inline constexpr char KEY_UPDATERESFAIL[] = "UpdateResFail";
inline constexpr char KEY_UPDATERESSIZETIP[] = "UpdateResSizeTip";
inline constexpr char KEY_UPDATERESCOMPRESS[] = "UpdateResCompress";
inline constexpr char KEY_UPDATERESCOMPRESSFAIL[] = "UpdateResCompressFail";
inline constexpr char KEY_UPDATERESENGINEGAMECHANGE[] = "UpdateResEngineGameChange";
inline constexpr char KEY_UPDATERESDOWNSYNC[] = "UpdateResDownSync";
inline constexpr char KEY_FIXCLIENT[] = "FixClient";

}  // namespace StringKeys
