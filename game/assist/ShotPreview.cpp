/*
 * Each ShotPreview owns one worker thread. Request replaces the single pending job under the mutex
 * and wakes the worker. The worker takes the job, predicts outside the lock and stores the result
 * in latest. Clear bumps the generation so that results of jobs taken before it are discarded.
 */
#include "game/assist/ShotPreview.h"

// The worker is declared last among the members, so the mutex, condition and fields it reads are
// built before it starts.
ShotPreview::ShotPreview() : worker([this] { Work(); }) {}

ShotPreview::~ShotPreview() {
    {
        std::lock_guard lock(mutex);
        stopping = true;
    }
    wake.notify_one();
    worker.join();
}

void ShotPreview::Request(std::shared_ptr<const BodyShapes> shapes, const MatchSnapshot& snapshot,
                          const Shot& shot) {
    const std::uint64_t hash = snapshot.Hash();
    {
        std::lock_guard lock(mutex);
        // Repeats of the same snapshot hash and shot are skipped, so holding a steady aim queues
        // no new work.
        if (requested && hash == lastSnapshot && shot == lastShot)
            return;
        requested = true;
        lastSnapshot = hash;
        lastShot = shot;
        pending = Job{std::move(shapes), snapshot, shot, generation};
    }
    wake.notify_one();
}

std::optional<ShotPrediction> ShotPreview::Latest() const {
    std::lock_guard lock(mutex);
    return latest;
}

void ShotPreview::Clear() {
    std::lock_guard lock(mutex);
    pending.reset();
    latest.reset();
    requested = false;
    ++generation;
}

void ShotPreview::Work() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex);
            // The predicate guards against spurious wakeups and against a notify sent before the
            // wait began.
            wake.wait(lock, [this] { return stopping || pending.has_value(); });
            if (stopping)
                return;
            job = std::move(*pending);
            pending.reset();
        }
        ShotPrediction prediction = ShotPrediction::Make(job.shapes, job.snapshot, job.shot, kTicks);
        std::lock_guard lock(mutex);
        // One overtaken by a newer request is still the closest there is; one from before a
        // Clear is not shown.
        if (job.generation == generation)
            latest = std::move(prediction);
    }
}
