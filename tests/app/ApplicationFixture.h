#pragma once
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeUserInterface.h"
#include "app/TVardelApplication.h"
#include "config/MemorySettingsStore.h"

// A started application on a settings store in memory: no MIDI devices unless a
// test writes other port settings first, messages and choosers answered by the fake.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        directory = std::filesystem::temp_directory_path()
            / ("vardel_app_" + std::to_string(::getpid()) + "_"
                + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(directory);
        std::filesystem::create_directories(directory);
        // Autosaves go below the test's own folder, never into the user's.
        qputenv("XDG_DATA_HOME", (directory / "data").string().c_str());
        for (const char* port : {"PORTA", "PORTB", "PORTC", "PORTD"})
            store.WriteNumber(port, -2);
        store.WriteNumber("inport", -1);
    }
    void TearDown() override
    {
        app.reset();
        std::filesystem::remove_all(directory);
    }

    void Start(const std::vector<std::string>& arguments = {})
    {
        app = std::make_unique<TVardelApplication>(store, ui);
        app->InitMainWindow();
        started = app->InitInstance(arguments);
        ui.messages.clear();
        ui.choosers.clear();
    }

    std::string Path(const std::string& name) const { return (directory / name).string(); }

    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A format 1 file: a tempo track and `noteTracks` tracks with one note each.
    static std::vector<uint8_t> SmfBytes(int noteTracks = 1)
    {
        std::vector<uint8_t> bytes
            = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<uint8_t>(noteTracks + 1), 0x01, 0xE0};
        auto chunk = [&](std::vector<uint8_t> data) {
            bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, 0, static_cast<uint8_t>(data.size())});
            bytes.insert(bytes.end(), data.begin(), data.end());
        };
        chunk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00});
        for (int track = 0; track < noteTracks; ++track)
            chunk({0x00, 0x90, 0x3C, 0x64, 0x83, 0x60, 0x80, 0x3C, 0x00, 0x00, 0xFF, 0x2F, 0x00});
        return bytes;
    }

    // Runs `answer` on the next modal dialog once it is shown (from inside its loop).
    static void WhenDialogShows(std::function<void(QDialog*)> answer)
    {
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, answer] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                answer(dialog);
            }
        });
        poll->start();
    }

    // A child of a class without its own meta object (qobject_cast cannot tell it).
    template <class T>
    static T* FindChild(QObject* parent)
    {
        for (QObject* child : parent->findChildren<QObject*>()) {
            if (auto* found = dynamic_cast<T*>(child))
                return found;
        }
        return nullptr;
    }

    static void ProcessFor(int ms)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    std::filesystem::path directory;
    MemorySettingsStore store;
    FakeUserInterface ui;
    std::unique_ptr<TVardelApplication> app;
    bool started = false;
};
