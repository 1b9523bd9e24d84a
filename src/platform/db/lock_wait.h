#pragma once

namespace incorpora::db {

// Whether a statement that meets a row another transaction has changed waits for it to end, or
// fails at once with the update-conflict error.
enum class LockWait { Wait, NoWait };

}  // namespace incorpora::db
