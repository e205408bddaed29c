// DataFolderLock: one client per persistent-data folder. Two clients on one folder would
// unpack into the same resource root and break each other's files, so the client holds
// an exclusive flock on "kestrel.lock" in the folder for its whole life; the OS drops it
// when the process ends, however it ends, so a crash never leaves the folder locked.
//
//   std::string problem;
//   std::optional<DataFolderLock> lock = DataFolderLock::Acquire(folder, problem);
//   if (!lock) { log(problem); return 1; }
#pragma once

#include <optional>
#include <string>

class DataFolderLock {
public:
    // The lock on folder, or nullopt with problem naming the folder and, when the lock
    // file tells it, the process that holds it.
    static std::optional<DataFolderLock> Acquire(const std::string& folder, std::string& problem);

    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&&) = delete;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    static constexpr const char* FileName = "kestrel.lock";

private:
    explicit DataFolderLock(int fd) : m_fd(fd) {}
    int m_fd = -1;
};
