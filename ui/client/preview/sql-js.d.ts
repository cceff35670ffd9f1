// The part of sql.js (which ships no types) that the WebAssembly bridge uses.
declare module 'sql.js' {
  export type SqlJsValue = number | string | Uint8Array | null;

  export interface SqlJsStatement {
    bind(values: (string | number | null)[]): boolean;
    step(): boolean;
    get(): SqlJsValue[];
    getColumnNames(): string[];
    getSQL(): string;
    free(): boolean;
  }

  export interface SqlJsDatabase {
    run(sql: string): SqlJsDatabase;
    exec(sql: string): { columns: string[]; values: SqlJsValue[][] }[];
    prepare(sql: string): SqlJsStatement;
    getRowsModified(): number;
    close(): void;
  }

  export interface SqlJsStatic {
    Database: new () => SqlJsDatabase;
    /** SQLite's own functions the build exports, called with the handles' addresses. */
    _sqlite3_extended_errcode(db: number): number;
    _sqlite3_bind_double(statement: number, index: number, value: number): number;
  }

  export interface SqlJsConfig {
    locateFile?: (file: string) => string;
  }

  export default function initSqlJs(config?: SqlJsConfig): Promise<SqlJsStatic>;
}
