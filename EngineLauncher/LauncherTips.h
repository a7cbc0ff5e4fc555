#pragma once

// What a part of the launcher needs of the launcher's tip window and strings, built once by the
// launcher (`ready::Tips`) and handed to each part that shows a tip. Every call does nothing (or
// gives an empty text) once the launcher is gone, so a late action of a part is harmless.
//
//   owner_.tips.showSingle(owner_.tips.stringByKey("LoadResFail"), owner_.tips.stringByKey("Yes"), retry);
//
// Main thread.

#include <functional>
#include <span>
#include <string>

#include "Platform/Engine/StringFormat.h"

struct LauncherTips {
    // The UI string of a key (with the language suffix first).
    std::function<std::string(const std::string& key)> stringByKey;
    // The formatted UI string of a key; a format error is logged and the unformatted text given.
    std::function<std::string(const std::string& key, std::span<const Engine::FormatArg> args)> formatOrText;
    // The one-button tip; a press runs `onOk`.
    std::function<void(const std::string& content, const std::string& ok, std::function<void()> onOk)>
        showSingle;
    // The two-button tip; the buttons run the two actions.
    std::function<void(const std::string& content, const std::string& ok, const std::string& cancel,
                       std::function<void()> onOk, std::function<void()> onCancel)>
        showDouble;
    std::function<void()> hide;
};
