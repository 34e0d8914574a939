/*
 * Stands in for the user in tests: messages, file choosers and progress windows are answered at
 * once from values the test has set, and the requests are recorded for later checks. A test fills
 * answers, paths and cancelAt before it runs a command, then reads messages, choosers,
 * progressTitles and percents.
 */
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "app/UserInterface.h"

// Answers messages and file choosers from queues and records what was asked.
class FakeUserInterface : public UserInterface {
public:
    struct Shown {
        std::string text;
        std::string caption;
        MessageButtons buttons;
    };
    struct Chooser {
        ChooserKind kind;
        std::string title;
        std::string filter;
    };

    MessageAnswer Message(const std::string& text, const std::string& caption, MessageButtons buttons) override
    {
        messages.push_back({text, caption, buttons});
        // With nothing queued, a plain notice gets Ok and a question gets Cancel. A queued answer
        // is used up by whichever message comes first, a notice included.
        if (answers.empty())
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok : MessageAnswer::Cancel;
        MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::string ChooseFile(ChooserKind kind, const std::string& title, const std::string& filter) override
    {
        choosers.push_back({kind, title, filter});
        if (paths.empty())
            return std::string();
        std::string path = paths.front();
        paths.pop_front();
        return path;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const Shown& shown : messages)
            texts.push_back(shown.text);
        return texts;
    }

    std::unique_ptr<ProgressWindow> BeginProgress(const std::string& title, const std::string& text) override
    {
        progressTitles.push_back(title + "|" + text);
        return std::make_unique<FakeProgress>(*this);
    }

    // Cancels once the gauge reaches cancelAt (-1 = never).
    struct FakeProgress : ProgressWindow {
        explicit FakeProgress(FakeUserInterface& owner) : owner(owner) {}
        void SetPercent(int percent) override
        {
            // The percents go to the owner so that they remain after the window is gone; the owner
            // must outlive the window. Once set, cancelled stays set, whatever percent follows.
            owner.percents.push_back(percent);
            if (owner.cancelAt >= 0 && percent >= owner.cancelAt)
                cancelled = true;
        }
        bool Cancelled() const override { return cancelled; }
        FakeUserInterface& owner;
        bool cancelled = false;
    };

    std::deque<MessageAnswer> answers;
    std::vector<std::string> progressTitles;
    std::vector<int> percents;
    int cancelAt = -1;
    std::deque<std::string> paths; // "" = cancelled
    std::vector<Shown> messages;
    std::vector<Chooser> choosers;
};
