// The peer lobby's public records: what the lobby and the peer layer's own
// pieces share.
#pragma once

enum PEERBool { PEERFalse = 0, PEERTrue = 1 };

// The peer object's room slots.
enum RoomType { TitleRoom = 0, GroupRoom = 1, StagingRoom = 2, NumRooms = 3 };

enum MessageType { NormalMessage = 0, ActionMessage = 1, NoticeMessage = 2 };
