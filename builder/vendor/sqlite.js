// SQLite in the browser, so an author can run the course script and the task queries before
// exporting. The WebAssembly travels inside the module: no second file to find at run time.
export { default } from "sql.js/dist/sql-wasm-inline.js";
