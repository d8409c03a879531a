/* The command players start, `olmadra`: blocks SIGINT and SIGTERM, then executes the game itself
 * (olmadra-game) with the same arguments. The game loads some eighty shared libraries before any
 * of its code runs, tens of milliseconds on a busy machine; a signal in that time would end it
 * with nothing written. A blocked signal waits instead (the mask and a pending signal carry over
 * the exec) until the game's window layer takes it and ends the run as closing the window does.
 * This program loads the C library alone, so it blocks them within a millisecond or so.
 *
 * The game is looked for at OLMADRA_GAME_FROM_LAUNCHER relative to this program's folder (the
 * installed layout: games/olmadra and libexec/olmadra-game), then beside it (the build tree).
 * Exit status 1, with a line on standard error, when neither can be executed. */
#include <errno.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

/* This program's folder with a slash, into folder; 0 when /proc/self/exe cannot be read. */
static size_t OwnFolder(char* folder, size_t size) {
    const ssize_t length = readlink("/proc/self/exe", folder, size - 1);
    if (length <= 0)
        return 0;
    folder[length] = '\0';
    char* slash = strrchr(folder, '/');
    if (slash == NULL)
        return 0;
    slash[1] = '\0';
    return (size_t)(slash + 1 - folder);
}

int main(int argc, char** argv) {
    (void)argc;
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    sigprocmask(SIG_BLOCK, &quit, NULL);

    char path[PATH_MAX];
    const size_t folder = OwnFolder(path, sizeof path);
    if (folder == 0) {
        fprintf(stderr, "olmadra: cannot find the game: /proc/self/exe cannot be read: %s\n",
                strerror(errno));
        return 1;
    }
    const char* const candidates[] = {OLMADRA_GAME_FROM_LAUNCHER, "olmadra-game"};
    int error = 0;
    for (size_t i = 0; i < sizeof candidates / sizeof candidates[0]; ++i) {
        if (folder + strlen(candidates[i]) >= sizeof path)
            continue;
        strcpy(path + folder, candidates[i]);
        execv(path, argv);
        if (error == 0 || errno != ENOENT)
            error = errno;
    }
    path[folder] = '\0';
    fprintf(stderr, "olmadra: cannot start the game %s%s or %solmadra-game: %s; reinstall the game\n", path,
            OLMADRA_GAME_FROM_LAUNCHER, path, strerror(error));
    return 1;
}
