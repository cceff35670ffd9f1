// The application's own schema migrations, the same files the host compiles
// in, as text, in the order of their file names.

export interface MigrationText {
  version: number;
  /** The file's name without its number and extension, e.g. "create_finding". */
  name: string;
  sql: string;
}

const files = import.meta.glob<string>('../../../storage/migrations/*.sql', {
  query: '?raw',
  import: 'default',
  eager: true,
});

export const migrations: readonly MigrationText[] = Object.entries(files)
  .map(([path, sql]) => {
    const file = path.slice(path.lastIndexOf('/') + 1);
    const match = /^([0-9]+)_(.+)\.sql$/.exec(file);
    if (!match) throw new Error(`a migration file without a number: ${file}`);
    return { file, version: Number(match[1]), name: match[2]!, sql };
  })
  .sort((a, b) => (a.file < b.file ? -1 : a.file > b.file ? 1 : 0))
  .map(({ version, name, sql }) => ({ version, name, sql }));
