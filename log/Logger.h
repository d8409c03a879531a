#pragma once
// Diagnostic lines for the model pipeline, written to any mix of standard output, an appended text
// file and a list in a small log window.
#include <functional>
#include <memory>

class LogWindow;

/// Target bits of a Logger.
constexpr int LOG_STDOUT = 1;
constexpr int LOG_FILE = 2;
constexpr int LOG_WINDOW = 4;

class Logger {
public:
    /// Longest formatted message; longer ones are cut to this many characters.
    static constexpr int MaxMessage = 1023;
    /// Longest log file name.
    static constexpr int MaxFileName = 259;

    /// Keeps `targets` (LOG_* bits) and, only with LOG_FILE, `fileName`; then logs the start line.
    /// A file name longer than MaxFileName is not cut (that would name another file): the file
    /// target is dropped and a line says so.
    Logger(int targets, const char* fileName);
    /// Closes the log window when there is one.
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    /// Formats one message (printf rules, cut to MaxMessage characters) and writes it to every
    /// target; standard output and the file get "(date[MM/DD/YY] time[HH:MM:SS]) : message".
    /// Always true, so callers may assert on it.
    bool Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

    /// True when a message would reach a target or the listener; callers that log in bulk may ask
    /// first and skip gathering the arguments.
    bool Writes() const {
        return (m_targets & (LOG_STDOUT | LOG_FILE)) != 0 ||
               ((m_targets & LOG_WINDOW) != 0 && m_window != nullptr) || static_cast<bool>(m_listener);
    }

    /// Opens the log window ("Kolvane Brask", 300 by 600 at the top right of the primary screen)
    /// whose list receives every later message without date and time. Without a display the
    /// window stays closed and LOG_WINDOW lines go nowhere.
    void CreateLogWindow();

    /// Also hands every formatted message, without date and time, to `listener` (tests and
    /// command-line tools); an empty function removes it.
    void SetListener(std::function<void(const char* message)> listener);

    /// The target bits in effect.
    int Targets() const { return m_targets; }
    /// The log file name; empty unless LOG_FILE is in effect.
    const char* FileName() const { return m_fileName; }
    /// The log window, or null before CreateLogWindow or without a display.
    const LogWindow* Window() const { return m_window.get(); }

private:
    int m_targets;
    char m_fileName[MaxFileName + 1];
    std::unique_ptr<LogWindow> m_window;
    std::function<void(const char*)> m_listener;
};

/// The current logger, or null. Whoever creates a Logger deletes the previous one and stores the
/// new one here; whoever deletes it sets this to null.
extern Logger* g_pLog;
