/*
 * Formats each message once and hands it to the targets enabled in m_targets and to an optional
 * listener. Standard output and the file get a local date and time prefix; the window and the
 * listener get the bare text.
 */
#include "log/Logger.h"

#include "log/LogWindow.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

Logger* g_pLog = nullptr;

Logger::Logger(int targets, const char* fileName) : m_targets(targets), m_fileName{} {
    bool nameTooLong = false;
    if ((m_targets & LOG_FILE) != 0) {
        const char* name = fileName != nullptr ? fileName : "";
        // The name must fit m_fileName along with its terminator. A longer name turns the file
        // target off, and that is logged right after the start line.
        if (std::strlen(name) > static_cast<size_t>(MaxFileName)) {
            nameTooLong = true;
            m_targets &= ~LOG_FILE;
        } else {
            std::strcpy(m_fileName, name);
        }
    }
    Log("Brask Logging Started...");
    if (nameTooLong) {
        Log("log file name longer than %d characters; the file target is off", MaxFileName);
    }
}

Logger::~Logger() = default;

bool Logger::Log(const char* format, ...) {
    // Nothing is formatted when no target or listener would receive it.
    if (!Writes()) {
        return true;
    }
    const bool toStdout = (m_targets & LOG_STDOUT) != 0;
    const bool toFile = (m_targets & LOG_FILE) != 0;
    const bool toWindow = (m_targets & LOG_WINDOW) != 0 && m_window != nullptr;

    char message[MaxMessage + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text to MaxMessage characters plus the terminator.
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);

    if (toStdout || toFile) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char date[16];
        char time[16];
        std::strftime(date, sizeof date, "%m/%d/%y", &local);
        std::strftime(time, sizeof time, "%H:%M:%S", &local);
        if (toStdout) {
            std::printf("(date[%s] time[%s]) : %s\n", date, time, message);
        }
        if (toFile) {
            // Opened and closed per line so the file is complete after every call.
            if (std::FILE* file = std::fopen(m_fileName, "a+")) {
                std::fprintf(file, "(date[%s] time[%s]) : %s\n", date, time, message);
                std::fclose(file);
            }
        }
    }
    if (toWindow) {
        m_window->AddString(message);
        // Selecting the newest row scrolls the list so that it stays in view.
        m_window->SetCurSel(m_window->GetCount() - 1);
    }
    if (m_listener) {
        m_listener(message);
    }
    return true;
}

// A second call keeps the window that already exists.
void Logger::CreateLogWindow() {
    if (m_window == nullptr) {
        m_window = LogWindow::Create();
    }
}

void Logger::SetListener(std::function<void(const char* message)> listener) {
    m_listener = std::move(listener);
}
