#pragma once
// Files read through a mapping, safe from a file that another program cuts short: reaching a page that is no
// longer in the file faults (SIGBUS), which would end the program. While a file is mapped through here, such
// a fault puts a page of zeros in the missing page's place and notes the cut; the reader asks after each
// step whether the file was cut and ends the run with a file error before it writes a result. A SIGBUS of
// any other cause acts as it would without the guard, except that a SIGBUS sent by another program (kill,
// sigqueue) ends a run as SIGTERM does once the program asks for that (EndSentBusSignalsWith).
#include <cstddef>

namespace qb {

// Installs the guard now and has a SIGBUS sent by another program call note(SIGBUS) (the end signals' note,
// which only records it), instead of the earlier action. A SIGBUS ignored at this call stays ignored: note is
// then not set. Faults are left as they are: in a mapping they read as zeros, elsewhere they end the program.
void EndSentBusSignalsWith(void (*note)(int));

class ReadOnlyMapping {
public:
    // Maps size bytes of the open file fd for reading (size 0 maps nothing); raises 75 when it cannot.
    ReadOnlyMapping(int fd, std::size_t size);
    ~ReadOnlyMapping();
    ReadOnlyMapping(const ReadOnlyMapping&) = delete;
    ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;

    const char* Data() const { return data_; }
    std::size_t Size() const { return size_; }
    // True once a read of the mapping found a page that the file no longer holds (its bytes read as 0).
    bool WasCut() const;
    // Raises 62 (input past end of file) when WasCut.
    void RaiseIfCut() const;

private:
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    int slot_ = -1;
};

} // namespace qb
