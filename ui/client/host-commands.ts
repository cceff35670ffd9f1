// Generated from the host's command table, src/lib/command_table.cpp: edit the table, not this file.
// Refresh this copy with: cmake --build build --target refresh_interface_scripts
// (a test fails while the two differ).

// Every command the interface may send to the host, named once.
export const hostCommands = {
  loadDatabase: 'plugin:sql|load',
  execute: 'plugin:sql|execute',
  select: 'plugin:sql|select',
  transaction: 'plugin:sql|transaction',
  resolveDirectory: 'plugin:path|resolve_directory',
  joinPaths: 'plugin:path|join',
  appVersion: 'plugin:app|version',
  appPlatform: 'plugin:app|platform',
  openUrl: 'plugin:opener|open_url',
  evidenceDigest: 'plugin:evidence|digest',
  listSnapshots: 'plugin:snapshots|list',
  restoreSnapshot: 'plugin:snapshots|restore',
  databaseHealth: 'plugin:recovery|health',
  recoverFromSnapshot: 'plugin:recovery|restore_newest',
  attachmentsBegin: 'plugin:attachments|begin',
  attachmentsWrite: 'plugin:attachments|write',
  attachmentsFinish: 'plugin:attachments|finish',
  attachmentsCancel: 'plugin:attachments|cancel',
  attachmentsRead: 'plugin:attachments|read',
  attachmentsOpen: 'plugin:attachments|open',
  attachmentsCheck: 'plugin:attachments|check',
  exportBegin: 'plugin:attachments|export_begin',
  exportFile: 'plugin:attachments|export_file',
  exportFinish: 'plugin:attachments|export_finish',
  exportCancel: 'plugin:attachments|export_cancel',
} as const;

export type HostCommand = (typeof hostCommands)[keyof typeof hostCommands];
