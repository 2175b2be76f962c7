// What the batch run reads from its front end and does to it: the window implements this with
// its controls, druvenke-batch with a terminal. The run owns nothing of the host; it calls
// these in the order the run describes and lets every exception pass through unchanged.
#pragma once

#include <string>

#include "conversion/messages/completion_text.h"
#include "conversion/run/pre_conversion_settings.h"

namespace druvenke {

// The box every photo is fitted into (the window's hidden W and H).
inline constexpr int kBoxWidth = 640;
inline constexpr int kBoxHeight = 480;

class ConversionHost : public PreConversionSettings {
public:
    // Values, read when the run needs them.

    // The photo folder, exactly as the folder pane shows it (possibly empty).
    virtual std::string lDir() const = 0;
    // The folder whose files the list shows; sources are read from here.
    virtual std::string listFolder() const = 0;
    virtual int itemCount() const = 0;
    // The bare file name of row i, 0 <= i < itemCount().
    virtual std::string itemName(int i) const = 0;
    virtual bool itemSelected(int i) const = 0;
    virtual int selectedCount() const = 0;
    virtual int W() const { return kBoxWidth; }
    virtual int H() const { return kBoxHeight; }

    // Operations on the front end. ShowFolder may throw ConversionError with the I/O error
    // text when the folder cannot be entered; the others do not fail.

    virtual void setGaugePosition(int position) = 0;
    virtual void setGaugeMaximum(int maximum) = 0;
    virtual void detachTreeNotification() = 0;
    virtual void repaintTree() = 0;
    // A modal information box; "\r\n" in text is a line break.
    virtual void showMessage(const std::string& text, const std::string& caption) = 0;
    // Tells the user that the run completed: by default the completion box, with
    // completionText(completion) and kCompletionCaption.
    virtual void showCompletion(const RunCompletion& completion)
    {
        showMessage(completionText(completion), kCompletionCaption);
    }
    // Asks the desktop to open path in its file manager; the outcome is not awaited.
    virtual void openFolder(const std::string& path) = 0;
    // Points the file list at path.
    virtual void ShowFolder(const std::string& path) = 0;
    virtual void attachTreeNotification() = 0;
    // Photo n (bare name) was converted although its data is damaged (text is libjpeg's
    // warning: "Premature end of JPEG file", ...) or its colour profile could not be used
    // ("colour profile ignored: ..."); one call a warning. The run names the damaged photos
    // again in its completion.
    virtual void photoWarning(int /*n*/, const std::string& /*name*/, const std::string& /*text*/)
    {
    }
};

}  // namespace druvenke
