// How many records some kinds hold, for a page that shows the number and
// nothing of the records.
export interface RecordCounts {
  engagements: number;
  qualityObjectives: number;
  qualityRisks: number;
  qualityResponses: number;
  committeeMembers: number;
}

export interface CountOperations {
  /** The number of records of each kind, read together. */
  countRecords(): Promise<RecordCounts>;
}
