#pragma once
// The shot preview: while a player aims and charges, the path the selected stone would take for
// the current aim and gauge, and the stones it would knock down, predicted on a worker thread so
// that the frame rate never waits for it. The newest request wins; older ones are dropped.
#include "match/ShotPrediction.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

class ShotPreview {
public:
    /// Ticks a prediction follows the shot at most (about four seconds).
    static constexpr int kTicks = 240;

    ShotPreview();
    /// Stops the worker (an unfinished prediction is dropped).
    ~ShotPreview();
    ShotPreview(const ShotPreview&) = delete;
    ShotPreview& operator=(const ShotPreview&) = delete;

    /// Asks for the prediction of shot from snapshot, unless the last request was the same.
    void Request(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot, const Shot& shot);
    /// The newest finished prediction; empty before the first.
    std::optional<ShotPrediction> Latest() const;
    /// Forgets the requests and the predictions (the preview was switched off).
    void Clear();

private:
    struct Job {
        std::shared_ptr<const BodyShapes> shapes;
        MatchSnapshot snapshot;
        Shot shot;
        std::uint64_t generation = 0;
    };
    void Work();

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::optional<Job> pending;
    std::optional<ShotPrediction> latest;
    std::uint64_t lastSnapshot = 0;
    Shot lastShot;
    bool requested = false;
    std::uint64_t generation = 0; ///< counts Clear calls
    bool stopping = false;
    std::thread worker;
};
