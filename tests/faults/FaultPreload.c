// A library preloaded into the host by the fault runner. It interposes the libc calls that change
// files and counts those whose path lies under the persistent-data folder, each under a label
// that names the step of the update road it belongs to:
//
//   download  the package file in "Update"
//   staging   the hard-link copy of the version folder into "Version.staging"
//   unpack    the unpack library's work (any call made from libfc), and the manifests kept
//             in the staging folder after it
//   swap      the rename that puts the staging folder in place, and the removal of the folder
//             it replaced
//   drop      the removal of the version folder itself: its rename aside, and whatever is
//             done below the name it was moved to
//   other     everything else (preferences, logs, analytics)
//
// By environment:
//   FAULT_ROOT    the persistent-data folder (absolute); nothing happens without it
//   FAULT_TRACE   a file that receives one line per counted call: "<label> <n> <call> <path>"
//   FAULT_KILL    "<label>:<n>:before" or "<label>:<n>:after": SIGKILL on the process just
//                 before (after) the n-th call of that label
//   FAULT_ENOSPC  "<label>:<n>": from the n-th call of that label on, every counted call that
//                 would take space (writes, creations, links) fails with ENOSPC
//
// The library is loaded first, so it also stands in front of the libraries the host opens
// later (libfc among them).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

// The order must match kLabelNames, which is indexed by these values. kLabels is the count and
// sizes the arrays.
enum Label { kDownload, kStaging, kUnpack, kSwap, kDrop, kOther, kLabels };
static const char* const kLabelNames[kLabels] = {"download", "staging", "unpack", "swap", "drop", "other"};

// Kept without trailing slashes. A `rootLength` of 0 means the library is inactive and calls pass
// straight through.
static char root[PATH_MAX];
static size_t rootLength;
static int traceFd = -1;
// -1 equals no label, so the kill is off until a valid spec is read; `spaceLabel` works the same
// way.
static int killLabel = -1;
static long killAt;
static int killAfter;
static int spaceLabel = -1;
static long spaceAt;
// Stays set once the threshold is reached, so space is gone for all labels and not just the one
// that triggered it.
static int spaceGone;
static long counts[kLabels];
// These three record how far the update has come, because the same staging path means different
// steps at different times. They are set in LabelOf and stay set for the life of the process.
static int unpackSeen;
static int swapped;
static int dropping;
// Guards the counters, the step flags and `spaceGone`, and keeps the trace lines in the order of
// their numbers.
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

// RTLD_NEXT finds the next definition after this library, normally libc's; a plain call by name
// would come back to the wrapper here. The lookup happens at each use, so it also works before the
// constructor has run.
#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

// The text is not terminated at the label's end, hence the explicit length; comparing lengths
// first keeps a mere prefix from matching.
static int LabelByName(const char* text, size_t length) {
    for (int i = 0; i < kLabels; ++i) {
        if (strlen(kLabelNames[i]) == length && strncmp(kLabelNames[i], text, length) == 0) return i;
    }
    return -1;
}

// Reads "<label>:<n>[:<when>]".
static int ParseSpec(const char* spec, long* at, int* after) {
    // For "staging:3:after" the label is kStaging, `*at` becomes 3 and the rest ":after" sets
    // `*after` to 1. Any other tail, ":before" included, leaves it 0.
    if (spec == NULL) return -1;
    const char* colon = strchr(spec, ':');
    if (colon == NULL) return -1;
    int label = LabelByName(spec, (size_t)(colon - spec));
    char* end = NULL;
    *at = strtol(colon + 1, &end, 10);
    if (after != NULL) *after = end != NULL && strcmp(end, ":after") == 0;
    // Counting starts at 1, so a zero, negative or unreadable number turns the fault off.
    return *at > 0 ? label : -1;
}

// Runs as the library is loaded, before the host's main. Calls intercepted earlier find
// `rootLength` 0 and go through uncounted.
__attribute__((constructor)) static void Start(void) {
    const char* given = getenv("FAULT_ROOT");
    if (given == NULL || given[0] != '/' || strlen(given) >= sizeof(root) - 1) return;
    strcpy(root, given);
    // Trailing slashes are cut because Below expects the separator right after the root.
    rootLength = strlen(root);
    while (rootLength > 1 && root[rootLength - 1] == '/') root[--rootLength] = '\0';
    const char* trace = getenv("FAULT_TRACE");
    if (trace != NULL && trace[0] != '\0') {
        // Uses the real open so the trace file is not counted itself. Append mode lets successive
        // runs of the host add to one trace, and close-on-exec keeps the descriptor out of
        // programs it starts.
        traceFd = REAL(open)(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    killLabel = ParseSpec(getenv("FAULT_KILL"), &killAt, &killAfter);
    spaceLabel = ParseSpec(getenv("FAULT_ENOSPC"), &spaceAt, NULL);
}

// The absolute form of `path` as seen from the folder `dirfd` (AT_FDCWD: the working folder).
static int Resolve(int dirfd, const char* path, char* out, size_t size) {
    // Returns 0 when there is no path or it does not fit. The text is only joined: ".." and
    // symbolic links stay, so the root must be spelled as the host spells its paths.
    if (path == NULL) return 0;
    if (path[0] == '/') return snprintf(out, size, "%s", path) < (int)size;
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (getcwd(base, sizeof(base)) == NULL) return 0;
    } else {
        char link[64];
        snprintf(link, sizeof(link), "/proc/self/fd/%d", dirfd);
        // readlink writes no terminator, so one byte is held back for it.
        ssize_t n = readlink(link, base, sizeof(base) - 1);
        if (n <= 0) return 0;
        base[n] = '\0';
    }
    return snprintf(out, size, "%s/%s", base, path) < (int)size;
}

// Gives the path the file has now, not the one it was opened by: after a folder is renamed, writes
// through an old descriptor count under the new name. Sockets and pipes yield text with no leading
// slash, which Below turns away.
static int ResolveFd(int fd, char* out, size_t size) {
    char link[64];
    snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, out, size - 1);
    if (n <= 0) return 0;
    out[n] = '\0';
    return 1;
}

// The part of `path` below the root, or NULL when it lies elsewhere.
static const char* Below(const char* path) {
    // With the root "/data/app", "/data/app/Update/x" gives "Update/x" and the root itself gives
    // an empty string. "/data/app2/x" gives NULL, because the character after the prefix is not a
    // slash.
    if (rootLength == 0 || strncmp(path, root, rootLength) != 0) return NULL;
    if (path[rootLength] == '\0') return path + rootLength;
    if (path[rootLength] != '/') return NULL;
    return path + rootLength + 1;
}

// Matches whole names only: "Version" covers "Version/a" but not "Version.staging", which would
// otherwise be taken for the live folder.
static int StartsWithComponent(const char* relative, const char* name) {
    size_t length = strlen(name);
    return strncmp(relative, name, length) == 0 && (relative[length] == '\0' || relative[length] == '/');
}

// dladdr finds the loaded object that contains the return address. Only the immediate caller is
// looked at, by the start of its file name.
static int FromUnpackLibrary(const void* caller) {
    Dl_info info;
    if (caller == NULL || dladdr(caller, &info) == 0 || info.dli_fname == NULL) return 0;
    const char* slash = strrchr(info.dli_fname, '/');
    const char* base = slash != NULL ? slash + 1 : info.dli_fname;
    return strncmp(base, "libfc", 5) == 0;
}

// The order of the tests decides the label. The caller comes first, since the unpack library works
// in the same staging folder as the steps around it. Must run under the lock, as it sets the step
// flags.
static int LabelOf(const char* relative, const char* call, const void* caller) {
    // The prefix also covers "renameat" and "renameat2", so the names the wrappers pass in matter
    // here.
    const int isRename = strncmp(call, "rename", 6) == 0;
    if (FromUnpackLibrary(caller)) {
        unpackSeen = 1;
        return kUnpack;
    }
    if (StartsWithComponent(relative, "Update")) return kDownload;
    // The path is the rename's source: moving the staging folder away is the moment of the swap,
    // and later work under that name belongs to clearing up.
    if (isRename && strcmp(relative, "Version.staging") == 0) {
        swapped = 1;
        return kSwap;
    }
    if (isRename && strcmp(relative, "Version") == 0) {
        dropping = 1;
        return kDrop;
    }
    // The latest step wins: a drop hides a swap, a swap hides the unpack, and before any of them
    // the folder is still being staged.
    if (StartsWithComponent(relative, "Version.staging")) {
        if (dropping) return kDrop;
        if (swapped) return kSwap;
        return unpackSeen ? kUnpack : kStaging;
    }
    if (StartsWithComponent(relative, "Version")) return kDrop;
    return kOther;
}

// Formats the whole line first and hands it over in a single write, so lines do not get mixed.
static void Trace(int label, long number, const char* call, const char* path) {
    if (traceFd < 0) return;
    char line[PATH_MAX + 96];
    int n = snprintf(line, sizeof(line), "%s %ld %s %s\n", kLabelNames[label], number, call, path);
    // snprintf returns the length it wanted, so a cut line is limited to what the buffer holds.
    if (n > 0) REAL(write)(traceFd, line, (size_t)(n < (int)sizeof(line) ? n : (int)sizeof(line) - 1));
}

// What the interposer does with one call: 0 go on, 1 fail it with ENOSPC. Returns through
// `killAfterCall` whether the process must die once the call is made.
static int Count(const char* path, const char* call, int takesSpace, const void* caller, int* killAfterCall) {
    *killAfterCall = 0;
    if (path == NULL) return 0;
    const char* relative = Below(path);
    if (relative == NULL) return 0;
    // Covers labelling, counting and tracing as one step, so two threads cannot get the same
    // number or see the step flags half updated.
    pthread_mutex_lock(&lock);
    int label = LabelOf(relative, call, caller);
    long number = ++counts[label];
    // Traced before the real call is made, so the call a kill hits is still the last one its
    // thread leaves in the trace.
    Trace(label, number, call, path);
    // Any counted call of the label can reach the threshold, even one that takes no space itself.
    if (label == spaceLabel && number >= spaceAt) spaceGone = 1;
    // Removals, renames and syncs still go on once space is gone, as on a full disk, so the host
    // can clean up.
    int fail = spaceGone && takesSpace;
    int killNow = label == killLabel && number == killAt;
    pthread_mutex_unlock(&lock);
    // SIGKILL cannot be caught, so the host flushes and cleans up nothing, much like a sudden
    // process death. The lock is released first.
    if (killNow && !killAfter) raise(SIGKILL);
    *killAfterCall = killNow && killAfter;
    return fail;
}

static int CountAt(int dirfd, const char* path, const char* call, int takesSpace, const void* caller,
                   int* killAfterCall) {
    *killAfterCall = 0;
    // Skips the path work while inactive. A path that cannot be resolved also goes through
    // uncounted.
    if (rootLength == 0) return 0;
    char full[PATH_MAX];
    if (!Resolve(dirfd, path, full, sizeof(full))) return 0;
    return Count(full, call, takesSpace, caller, killAfterCall);
}

// The counterpart of CountAt for calls that have only a descriptor; its path is looked up anew
// each time.
static int CountFd(int fd, const char* call, int takesSpace, const void* caller, int* killAfterCall) {
    *killAfterCall = 0;
    if (rootLength == 0) return 0;
    char full[PATH_MAX];
    if (!ResolveFd(fd, full, sizeof(full))) return 0;
    return Count(full, call, takesSpace, caller, killAfterCall);
}

// Ends a wrapper once the real call is done, so an "after" kill finds its effect in place. Needs a
// local named `killAfterCall`.
#define FINISH(result)                     \
    do {                                   \
        if (killAfterCall) raise(SIGKILL); \
        return (result);                   \
    } while (0)

// Returns in place of the real call, so nothing on disk changes and the host sees the usual
// failure value with errno set.
#define NO_SPACE(value) \
    do {                \
        errno = ENOSPC; \
        return (value); \
    } while (0)

// A read-only open has none of these bits and is not counted, so reading files does not shift the
// numbers.
static int Changes(int flags) { return (flags & (O_CREAT | O_WRONLY | O_RDWR | O_TRUNC)) != 0; }

// Only creation counts as taking space: an existing file can still be opened for writing on a full
// disk, and its writes fail instead. `real` has openat's form so that one body serves all four
// open wrappers.
static int OpenCommon(int dirfd, const char* path, int flags, mode_t mode, const char* call,
                      const void* caller, int (*real)(int, const char*, int, ...)) {
    int killAfterCall = 0;
    if (Changes(flags) && CountAt(dirfd, path, call, (flags & O_CREAT) != 0, caller, &killAfterCall)) {
        NO_SPACE(-1);
    }
    int result = real(dirfd, path, flags, mode);
    FINISH(result);
}

int openat(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    // The mode is passed only with these flags, and reading an absent argument is undefined.
    // __O_TMPFILE is the bare bit; O_TMPFILE also includes O_DIRECTORY and would match plain
    // folder opens.
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    // The return address is taken here, in the exported function, because inside a helper it could
    // point into this library and hide the real caller.
    return OpenCommon(dirfd, path, flags, mode, "openat", __builtin_return_address(0), REAL(openat));
}

// Reported as "openat" too, so a trace reads the same whichever variant the host was built
// against.
int openat64(int dirfd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return OpenCommon(dirfd, path, flags, mode, "openat", __builtin_return_address(0), REAL(openat64));
}

static int RealOpenAsAt(int dirfd, const char* path, int flags, ...);
static int RealOpen64AsAt(int dirfd, const char* path, int flags, ...);

// Adapts open to openat's form by dropping the folder. The mode can be read unconditionally
// because OpenCommon always passes one.
static int RealOpenAsAt(int dirfd, const char* path, int flags, ...) {
    (void)dirfd;
    va_list args;
    va_start(args, flags);
    mode_t mode = va_arg(args, mode_t);
    va_end(args);
    return REAL(open)(path, flags, mode);
}

static int RealOpen64AsAt(int dirfd, const char* path, int flags, ...) {
    (void)dirfd;
    va_list args;
    va_start(args, flags);
    mode_t mode = va_arg(args, mode_t);
    va_end(args);
    return REAL(open64)(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    // AT_FDCWD makes a relative path resolve against the working folder, as open does.
    return OpenCommon(AT_FDCWD, path, flags, mode, "open", __builtin_return_address(0), RealOpenAsAt);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (flags & (O_CREAT | __O_TMPFILE)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return OpenCommon(AT_FDCWD, path, flags, mode, "open", __builtin_return_address(0), RealOpen64AsAt);
}

// Modes with 'w', 'a' or '+' can change the file and count as taking space; a plain "r" goes
// through uncounted.
static FILE* FopenCommon(const char* path, const char* how, const void* caller,
                         FILE* (*real)(const char*, const char*)) {
    int killAfterCall = 0;
    const int changes = how != NULL && (strchr(how, 'w') || strchr(how, 'a') || strchr(how, '+'));
    if (changes && CountAt(AT_FDCWD, path, "fopen", 1, caller, &killAfterCall)) NO_SPACE(NULL);
    FILE* result = real(path, how);
    FINISH(result);
}

FILE* fopen(const char* path, const char* how) {
    return FopenCommon(path, how, __builtin_return_address(0), REAL(fopen));
}

FILE* fopen64(const char* path, const char* how) {
    return FopenCommon(path, how, __builtin_return_address(0), REAL(fopen64));
}

ssize_t write(int fd, const void* data, size_t size) {
    int killAfterCall = 0;
    // The standard streams and the trace file are left out before any path lookup, so console
    // output and the trace do not disturb the numbers.
    if (fd > STDERR_FILENO && fd != traceFd &&
        CountFd(fd, "write", 1, __builtin_return_address(0), &killAfterCall))
        NO_SPACE(-1);
    ssize_t result = REAL(write)(fd, data, size);
    FINISH(result);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset) {
    int killAfterCall = 0;
    // The trace file needs no exception here, since Trace uses only write.
    if (fd > STDERR_FILENO && CountFd(fd, "pwrite", 1, __builtin_return_address(0), &killAfterCall))
        NO_SPACE(-1);
    ssize_t result = REAL(pwrite)(fd, data, size, offset);
    FINISH(result);
}

// Counts once, however many parts are written.
ssize_t writev(int fd, const struct iovec* parts, int count) {
    int killAfterCall = 0;
    if (fd > STDERR_FILENO && CountFd(fd, "writev", 1, __builtin_return_address(0), &killAfterCall))
        NO_SPACE(-1);
    ssize_t result = REAL(writev)(fd, parts, count);
    FINISH(result);
}

// Counted as taking space whatever the new length is, so shrinking a file fails as well once space
// is gone.
int ftruncate(int fd, off_t length) {
    int killAfterCall = 0;
    if (CountFd(fd, "ftruncate", 1, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(ftruncate)(fd, length);
    FINISH(result);
}

// Takes no space, so it does not fail here, but it is a kill point between writing data and having
// it reach the disk.
int fsync(int fd) {
    int killAfterCall = 0;
    if (CountFd(fd, "fsync", 0, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(fsync)(fd);
    FINISH(result);
}

int fdatasync(int fd) {
    int killAfterCall = 0;
    if (CountFd(fd, "fdatasync", 0, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(fdatasync)(fd);
    FINISH(result);
}

int mkdir(const char* path, mode_t mode) {
    int killAfterCall = 0;
    if (CountAt(AT_FDCWD, path, "mkdir", 1, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(mkdir)(path, mode);
    FINISH(result);
}

int mkdirat(int dirfd, const char* path, mode_t mode) {
    int killAfterCall = 0;
    if (CountAt(dirfd, path, "mkdirat", 1, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(mkdirat)(dirfd, path, mode);
    FINISH(result);
}

// Counted under the new name, since that is where the entry appears: copying the version folder by
// hard links thus counts in the staging folder.
int link(const char* from, const char* to) {
    int killAfterCall = 0;
    if (CountAt(AT_FDCWD, to, "link", 1, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(link)(from, to);
    FINISH(result);
}

// The new name goes with `tofd`; resolving it against `fromfd` would put the call under the wrong
// folder.
int linkat(int fromfd, const char* from, int tofd, const char* to, int flags) {
    int killAfterCall = 0;
    if (CountAt(tofd, to, "linkat", 1, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(linkat)(fromfd, from, tofd, to, flags);
    FINISH(result);
}

// The target is only text stored in the link, so the path of the link itself decides the label.
int symlink(const char* target, const char* path) {
    int killAfterCall = 0;
    if (CountAt(AT_FDCWD, path, "symlink", 1, __builtin_return_address(0), &killAfterCall)) NO_SPACE(-1);
    int result = REAL(symlink)(target, path);
    FINISH(result);
}

int unlink(const char* path) {
    int killAfterCall = 0;
    // The result can be ignored: with `takesSpace` 0 it is always 0, and only the count and the
    // kill matter.
    CountAt(AT_FDCWD, path, "unlink", 0, __builtin_return_address(0), &killAfterCall);
    int result = REAL(unlink)(path);
    FINISH(result);
}

int unlinkat(int dirfd, const char* path, int flags) {
    int killAfterCall = 0;
    // Resolved through `dirfd`, so removing a tree entry by entry is labelled by each entry's full
    // path.
    CountAt(dirfd, path, "unlinkat", 0, __builtin_return_address(0), &killAfterCall);
    int result = REAL(unlinkat)(dirfd, path, flags);
    FINISH(result);
}

int rmdir(const char* path) {
    int killAfterCall = 0;
    CountAt(AT_FDCWD, path, "rmdir", 0, __builtin_return_address(0), &killAfterCall);
    int result = REAL(rmdir)(path);
    FINISH(result);
}

int remove(const char* path) {
    int killAfterCall = 0;
    CountAt(AT_FDCWD, path, "remove", 0, __builtin_return_address(0), &killAfterCall);
    int result = REAL(remove)(path);
    FINISH(result);
}

int rename(const char* from, const char* to) {
    int killAfterCall = 0;
    // Counted by the source, from which LabelOf recognizes the swap and the drop. A "before" kill
    // leaves the source under its old name; an "after" kill comes once the rename has been tried.
    CountAt(AT_FDCWD, from, "rename", 0, __builtin_return_address(0), &killAfterCall);
    int result = REAL(rename)(from, to);
    FINISH(result);
}

int renameat(int fromfd, const char* from, int tofd, const char* to) {
    int killAfterCall = 0;
    (void)tofd;
    (void)to;
    CountAt(fromfd, from, "renameat", 0, __builtin_return_address(0), &killAfterCall);
    int result = REAL(renameat)(fromfd, from, tofd, to);
    FINISH(result);
}

int renameat2(int fromfd, const char* from, int tofd, const char* to, unsigned int flags) {
    int killAfterCall = 0;
    // The flags do not affect the label; they go to the real call unchanged, so an exchange of two
    // folders is counted once, by its first path.
    CountAt(fromfd, from, "renameat2", 0, __builtin_return_address(0), &killAfterCall);
    int result = REAL(renameat2)(fromfd, from, tofd, to, flags);
    FINISH(result);
}
